// A program run at a terminal: a child process whose standard streams are a
// new pseudo-terminal's, which is also its controlling terminal, as at a
// shell. What the terminal showed comes back (output post-processing on: a
// line feed shows as CR LF), and what the child wrote into a pipe of its own.
#pragma once

#include <functional>
#include <string>

namespace support {

struct terminal_session {
    // Runs in the child, with all three standard streams on the terminal,
    // and returns its exit status; it may first move a stream elsewhere,
    // such as onto pipe, the write end of the pipe whose bytes come back.
    // The pipe is closed when the child runs another program.
    std::function<int(int pipe)> child;
    std::string expected;           // awaited (a few seconds at most) before typing
    bool expected_on_pipe = false;  // on the pipe rather than the terminal
    std::string typed;              // then typed at the terminal
};

struct terminal_run {
    int status = -1;            // exit status, or 128 + signal; -1: no end in time
    std::string shown;          // what the terminal showed
    std::string piped;          // what came through the pipe
    std::string before_typing;  // what the awaited stream held when typing began
};

// Which of the child's standard streams stay on the terminal, as bits.
enum class on_terminal : int { input = 1, output = 2, error = 4 };

// In the child: the streams not chosen to stay moved off the terminal, the
// standard output onto pipe (its bytes come back), the others onto
// /dev/null.
void keep_on_terminal(int streams, int pipe);

// Runs the session and collects what it showed until the child ends. A
// child still running 15 seconds after the typing is killed (status -1),
// and any child ends by SIGALRM after 20 seconds.
terminal_run run_at_terminal(const terminal_session& session);

}  // namespace support
