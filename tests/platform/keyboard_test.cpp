// Keys as the PC reads them from the process: at the end of the input or
// without any, the console device without a terminal, a single key from a
// terminal without Enter, and the prompt shown before a read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/pc.h"
#include "tests/support/terminal_run.h"

namespace {

// The program run in a child process whose standard streams the setup
// arranges; what it writes to the standard output comes back.
struct child_result {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
};

child_result run_in_child(void (*setup)(), void (*entry)(int, char**)) {
    child_result result;
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return result;
    std::fflush(stdout);
    pid_t child = ::fork();
    if (child == 0) {
        ::alarm(20);  // a safety net only
        ::close(pipe_fds[0]);
        ::dup2(pipe_fds[1], STDOUT_FILENO);
        ::setenv("KURVO_DISPLAY", "none", 1);
        ::unsetenv("KURVO_SNAPSHOT");
        ::unsetenv("KURVO_TRANSCRIPT");
        setup();
        char name[] = "kurvo";
        char* argv[] = {name, nullptr};
        ::_exit(platform::run_program(1, argv, entry));
    }
    ::close(pipe_fds[1]);
    char chunk[256];
    for (ssize_t n; (n = ::read(pipe_fds[0], chunk, sizeof chunk)) > 0;) {
        result.out.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) == child) {
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return result;
}

void key_then_status(int, char**) {
    platform::console_write("press: ");
    int key = platform::read_key_with_echo();
    platform::exit_program(key < 0 ? 100 : 101);
}

TEST(process_keyboard, a_key_wait_at_the_end_of_input_or_without_input_returns_at_once) {
    struct input_case {
        const char* name;
        void (*setup)();
    };
    const input_case cases[] = {
        {"empty standard input", [] { ::dup2(::open("/dev/null", O_RDONLY), STDIN_FILENO); }},
        {"no standard input", [] { ::close(STDIN_FILENO); }},
    };
    for (const auto& c : cases) {
        child_result result = run_in_child(c.setup, key_then_status);
        EXPECT_EQ(result.status, 100) << c.name;
        EXPECT_EQ(result.out, "press: ") << c.name << ": nothing echoed, the prompt flushed";
    }
}

TEST(process_keyboard, without_a_terminal_the_console_device_cannot_be_opened) {
    child_result result =
        run_in_child([] { ::setsid(); },
                     [](int, char**) {
                         platform::exit_program(platform::open_file("/dev/con") == nullptr ? 0 : 1);
                     });
    EXPECT_EQ(result.status, 0);
}

// A key from a terminal is taken without Enter, echoed by the console, and
// the terminal is left as it was found. Ctrl-Z arrives as a key: it must
// not stop the program while the terminal is raw.
TEST(process_terminal, a_key_from_a_terminal_needs_no_enter_and_the_terminal_is_restored) {
    for (char key : {'k', '\x1A'}) {
        int master = -1, slave = -1;
        ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        struct termios before {};
        ASSERT_EQ(::tcgetattr(slave, &before), 0);
        ASSERT_TRUE(before.c_lflag & ICANON);
        std::fflush(stdout);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(20);  // a safety net only
            ::close(master);
            ::setsid();
            ::ioctl(slave, TIOCSCTTY, 0);  // the terminal's own session, as at a shell
            ::dup2(slave, STDIN_FILENO);
            ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
            ::setenv("KURVO_DISPLAY", "none", 1);
            ::unsetenv("KURVO_SNAPSHOT");
            ::unsetenv("KURVO_TRANSCRIPT");
            static int got;
            char name[] = "kurvo";
            char* argv[] = {name, nullptr};
            platform::run_program(1, argv,
                                  [](int, char**) { got = platform::read_key_with_echo(); });
            struct termios after {};
            ::tcgetattr(STDIN_FILENO, &after);
            bool same = after.c_lflag == before.c_lflag && after.c_cc[VMIN] == before.c_cc[VMIN] &&
                        after.c_cc[VSUSP] == before.c_cc[VSUSP];
            ::_exit(same ? got : 200);
        }
        ::close(slave);
        // The key is typed once the program waits for it with the terminal
        // raw, as a person would type it.
        struct termios now {};
        for (int tries = 0; tries < 20000; ++tries) {
            if (::tcgetattr(master, &now) == 0 && !(now.c_lflag & ICANON)) break;
            ::usleep(500);
        }
        EXPECT_FALSE(now.c_lflag & ICANON) << "the terminal was put in single-key mode";
        EXPECT_FALSE(now.c_lflag & ECHO) << "the console echoes, not the terminal";
        ASSERT_EQ(::write(master, &key, 1), 1);  // no line end
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(master);
        ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), static_cast<uint8_t>(key));
    }
}

// ------------------------------------------------------------ the terminal
//
// A run whose standard streams are a pseudo-terminal's, chosen stream by
// stream, with what the terminal showed.

using support::on_terminal;

// Runs entry with the chosen streams on a terminal (the others: the
// standard output on a pipe, the rest on /dev/null). When expect_before_input
// is given, the terminal (or the pipe) is awaited to show it before typed is
// typed.
support::terminal_run run_on_terminal(int streams, void (*entry)(int, char**),
                                      const char* notes_setting,
                                      const std::string& expect_before_input = "",
                                      const std::string& typed = "") {
    support::terminal_session session;
    session.child = [&](int pipe) {
        support::keep_on_terminal(streams, pipe);
        ::setenv("KURVO_DISPLAY", "none", 1);
        ::unsetenv("KURVO_SNAPSHOT");
        ::unsetenv("KURVO_TRANSCRIPT");
        if (notes_setting != nullptr)
            ::setenv("KURVO_NOTES", notes_setting, 1);
        else
            ::unsetenv("KURVO_NOTES");
        char name[] = "kurvo";
        char* argv[] = {name, nullptr};
        return platform::run_program(1, argv, entry);
    };
    session.expected = expect_before_input;
    session.expected_on_pipe = !(streams & int(on_terminal::output));
    session.typed = typed;
    return support::run_at_terminal(session);
}

// Text-mode console output is written before the program waits for a
// person to type: the prompt shows at once, not at the end of the run.
TEST(process_terminal, console_output_shows_before_a_read_from_the_terminal) {
    const support::terminal_run r = run_on_terminal(
        int(on_terminal::input),
        [](int, char**) {
            platform::console_write("points, please: ");
            char line[32];
            platform::exit_program(platform::read_line(platform::standard_input(), line, 32));
        },
        nullptr, "points, please: ", "1 2\n");
    EXPECT_EQ(r.before_typing, "points, please: ") << "shown only: " << r.piped;
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.piped, "points, please: ") << "a pipe gets the console bytes exactly";
}

}  // namespace
