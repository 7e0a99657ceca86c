// The console at a terminal, through the real program: with the data typed
// at the keyboard the banner (and the note saying so) shows before the
// first line is typed, and at the end the shell's prompt gets a line of its
// own; piped, the console's bytes are exactly the program's.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "tests/end_to_end/run_kurvo.h"

namespace {

using end_to_end::banner;

struct terminal_session {
    std::string before_typing;  // what the terminal showed before anything was typed
    std::string shown;          // all it showed
    int status = -1;
};

// Runs kurvo with its standard streams on a new terminal, waits until the
// terminal shows expected (or a few seconds pass), types typed and
// collects what the terminal shows until the program ends.
terminal_session run_at_terminal(const std::string& notes, const std::string& expected,
                                 const std::string& typed, const std::string& snapshot) {
    terminal_session session;
    int master = -1;
    pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (child < 0) return session;
    if (child == 0) {
        ::alarm(20);  // a safety net only
        const std::string snapshot_setting = "KURVO_SNAPSHOT=" + snapshot;
        const std::string notes_setting = "KURVO_NOTES=" + notes;
        char* envp[] = {const_cast<char*>("KURVO_DISPLAY=none"),
                        const_cast<char*>(snapshot_setting.c_str()),
                        const_cast<char*>(notes_setting.c_str()), nullptr};
        char* argv[] = {const_cast<char*>(KURVO_BINARY), nullptr};
        ::execve(KURVO_BINARY, argv, envp);
        ::_exit(127);
    }
    auto gather = [&](int timeout_ms) {
        pollfd fd{master, POLLIN, 0};
        if (::poll(&fd, 1, timeout_ms) <= 0) return false;
        char chunk[512];
        const ssize_t n = ::read(master, chunk, sizeof chunk);
        if (n <= 0) return false;
        session.shown.append(chunk, static_cast<std::size_t>(n));
        return true;
    };
    for (int tries = 0; tries < 200 && session.shown.find(expected) == std::string::npos; ++tries)
        gather(25);
    session.before_typing = session.shown;
    (void)!::write(master, typed.data(), typed.size());
    // The end is awaited by the clock: once the program has closed the
    // terminal, reading it fails at once, and a sanitizer build may still
    // take a while to exit.
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!gather(5)) ::usleep(5000);
        if (::waitpid(child, &status, WNOHANG) == child) {
            session.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
    }
    while (gather(5)) {}
    ::close(master);
    return session;
}

TEST(terminal_console, the_banner_shows_before_typing_and_the_prompt_gets_its_own_line) {
    const std::string dir = end_to_end::scratch_dir();
    // The terminal shows a line end as carriage return and line feed.
    const std::string shown_banner = "KURVO version 2.0, interface version 2.0 for IBM PC \r\n";
    const std::string note = "kurvo: reading points from the keyboard; end with Ctrl-D\r\n";
    for (const std::string notes : {"on", "off"}) {
        SCOPED_TRACE("notes " + notes);
        const std::string snapshot = dir + "/" + notes + ".png";
        const std::string expected = shown_banner + (notes == "on" ? note : "");
        // Ctrl-D at the start of a line ends the input at a terminal.
        terminal_session s = run_at_terminal(notes, expected, "1 2\n3 4\n\x04", snapshot);
        EXPECT_EQ(s.before_typing, expected);
        EXPECT_EQ(s.status, 0);
        EXPECT_EQ(end_to_end::read_file(snapshot).substr(0, 4), "\x89PNG") << "the plot was made";
        // The driver's machine check leaves one blank on the console's last
        // line; the line is ended before the prompt.
        ASSERT_GE(s.shown.size(), 3u);
        EXPECT_EQ(s.shown.substr(s.shown.size() - 3), " \r\n") << s.shown;
    }
}

TEST(terminal_console, piped_console_output_is_the_programs_bytes_exactly) {
    end_to_end::run_options options;
    options.stdin_data = "1 2\n3 4\n";
    const end_to_end::run_result r = end_to_end::run_kurvo(options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner + " ") << "no line end added on a pipe";
    EXPECT_EQ(r.err, "");
}

}  // namespace
