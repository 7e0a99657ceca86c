// The terminal modes the host holds: set as the holder asks, given back
// once, taken again in the foreground, and put back at the end of a run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "host/files.h"
#include "host/process.h"
#include "host/terminal.h"

namespace {

// Runs check in a child whose controlling terminal, in its foreground, is a
// new pseudo-terminal's; check gets the terminal and returns 0 when all
// held, else the number of the step that failed.
int on_own_terminal(int (*check)(host::file terminal)) {
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return -1;
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(20);  // a safety net only
        ::close(master);
        ::setsid();
        ::ioctl(slave, TIOCSCTTY, 0);
        ::_exit(check(host::file{slave}));
    }
    ::close(slave);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(master);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

bool canonical(host::file f) {
    struct termios now {};
    ::tcgetattr(static_cast<int>(f.handle), &now);
    return (now.c_lflag & ICANON) != 0;
}

TEST(terminal_holds, single_keys_given_back_once_and_taken_again_in_the_foreground) {
    EXPECT_EQ(
        on_own_terminal([](host::file t) {
            using host::terminal_holder;
            if (!canonical(t)) return 1;
            if (!host::hold_terminal(terminal_holder::keyboard, t, host::key_mode::single_keys))
                return 2;
            if (canonical(t)) return 3;
            host::give_terminal_back(terminal_holder::keyboard);
            if (!canonical(t)) return 4;
            // Given back once: a second time does not undo what the
            // terminal's owner set meanwhile.
            struct termios changed {};
            ::tcgetattr(static_cast<int>(t.handle), &changed);
            changed.c_lflag &= ~static_cast<tcflag_t>(ICANON);
            ::tcsetattr(static_cast<int>(t.handle), TCSANOW, &changed);
            host::give_terminal_back(terminal_holder::keyboard);
            if (canonical(t)) return 5;
            changed.c_lflag |= ICANON;
            ::tcsetattr(static_cast<int>(t.handle), TCSANOW, &changed);
            if (!host::in_foreground(t)) return 6;
            host::take_terminal_again(terminal_holder::keyboard);
            if (canonical(t)) return 7;
            host::release_terminal(terminal_holder::keyboard);
            return canonical(t) ? 0 : 8;
        }),
        0);
}

// The view's raw keys: Enter as a carriage return, no quit key; the end of
// a run puts a terminal still held back as it was found.
TEST(terminal_holds, the_end_of_a_run_puts_a_held_terminal_back) {
    EXPECT_EQ(
        on_own_terminal([](host::file t) {
            struct termios before {};
            ::tcgetattr(static_cast<int>(t.handle), &before);
            host::start_process();
            if (!host::hold_terminal(host::terminal_holder::view, t, host::key_mode::raw_keys))
                return 1;
            struct termios held {};
            ::tcgetattr(static_cast<int>(t.handle), &held);
            if ((held.c_iflag & ICRNL) != 0 || held.c_cc[VQUIT] != _POSIX_VDISABLE) return 2;
            host::finish_process(0);
            struct termios after {};
            ::tcgetattr(static_cast<int>(t.handle), &after);
            const bool same = after.c_lflag == before.c_lflag && after.c_iflag == before.c_iflag &&
                              after.c_cc[VQUIT] == before.c_cc[VQUIT];
            return same ? 0 : 3;
        }),
        0);
}

// What a read from the background comes to, in a process of a group of its
// own on the terminal (the shell's job control put it in the background):
// 0 when read_terminal fails at once with nothing read, 1 when the read
// stopped the process (then it is ended), else 2.
int background_read(host::file t, bool through_read_terminal) {
    const pid_t reader = ::fork();
    if (reader == 0) {
        ::setpgid(0, 0);
        char c;
        const long n = through_read_terminal ? host::read_terminal(t, &c, 1) : host::read(t, &c, 1);
        ::_exit(n == host::read_failed && !host::in_foreground(t) ? 0 : 2);
    }
    int status = 0;
    ::waitpid(reader, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {
        ::kill(reader, SIGKILL);
        ::waitpid(reader, &status, 0);
        return 1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

TEST(terminal_reads, a_read_in_the_background_fails_instead_of_stopping_the_program) {
    // A plain read there stops the process (SIGTTIN), which is what a key
    // wait must not do; read_terminal refuses it, and the caller waits for
    // the foreground.
    EXPECT_EQ(on_own_terminal([](host::file t) { return background_read(t, false) == 1 ? 0 : 1; }),
              0)
        << "a plain read stops the process";
    EXPECT_EQ(on_own_terminal([](host::file t) { return background_read(t, true); }), 0);
}

}  // namespace
