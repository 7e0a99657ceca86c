// The terminal through termios, the window-size ioctl and poll.
#include "host/terminal.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "host/posix/posix.h"

namespace host {

using posix::fd_of;
using posix::signals;

namespace {

posix::signal_state::terminal_hold& hold_of(terminal_holder who) {
    return signals.holds[static_cast<int>(who)];
}

// The terminal as the mode asks, from how it was found.
struct termios mode_from(const struct termios& found, key_mode mode) {
    struct termios set = found;
    if (mode == key_mode::single_keys) {
        // Single keys without Enter and without the terminal's own echo: the
        // key is echoed by the console. Ctrl-C still interrupts; Ctrl-Z
        // arrives as a key instead of stopping the program with the
        // terminal left raw.
        set.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        set.c_cc[VMIN] = 1;
        set.c_cc[VTIME] = 0;
#ifdef VSUSP
        set.c_cc[VSUSP] = _POSIX_VDISABLE;
#endif
        return set;
    }
    // Keys without Enter and without echo; Enter arrives as a carriage
    // return, as on the PC. Ctrl-C still interrupts; quitting is off, and
    // Ctrl-Z is a key, as on the PC.
    set.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    set.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IXON);
    set.c_cc[VMIN] = 1;
    set.c_cc[VTIME] = 0;
    set.c_cc[VQUIT] = _POSIX_VDISABLE;
    set.c_cc[VSUSP] = _POSIX_VDISABLE;
    return set;
}

}  // namespace

terminal_size size_of_terminal(file f) {
    terminal_size s;
    struct winsize ws {};
    if (::ioctl(fd_of(f), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        s.columns = ws.ws_col;
        s.rows = ws.ws_row;
        s.pixel_width = ws.ws_xpixel;
        s.pixel_height = ws.ws_ypixel;
    }
    return s;
}

bool in_foreground(file f) { return ::tcgetpgrp(fd_of(f)) == ::getpgrp(); }

// Looks every 10 ms: the foreground changes only when the shell's job
// control moves it, far more seldom.
bool wait_for_foreground(file f, int milliseconds) {
    for (int waited = 0;; waited += 10) {
        if (in_foreground(f)) return true;
        if (waited >= milliseconds) return false;
        struct timespec step {
            0, 10'000'000
        };
        if (::nanosleep(&step, nullptr) != 0) return in_foreground(f);
    }
}

// A read from the background with SIGTTIN blocked fails with EIO instead
// of stopping the process group. A SIGTTIN sent from outside meanwhile
// stays pending and stops the program once the read is over, as it would
// have.
long read_terminal(file f, void* buffer, std::size_t size) {
    sigset_t background_read, before;
    ::sigemptyset(&background_read);
    ::sigaddset(&background_read, SIGTTIN);
    ::pthread_sigmask(SIG_BLOCK, &background_read, &before);
    const long n = read(f, buffer, size);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return n;
}

input_wait wait_for_input(file f, int milliseconds) {
    struct pollfd p {
        fd_of(f), POLLIN, 0
    };
    const int r = ::poll(&p, 1, milliseconds);
    if (r < 0) return errno == EINTR ? input_wait::interrupted : input_wait::failed;
    if (r == 0) return input_wait::timed_out;
    return (p.revents & POLLIN) != 0 ? input_wait::ready : input_wait::hung_up;
}

// The terminal is found and set, and only then armed (fd), so that a signal
// at any moment finds it either not held or restorable.
bool hold_terminal(terminal_holder who, file f, key_mode mode) {
    release_terminal(who);  // one it holds still
    auto& hold = hold_of(who);
    const int fd = fd_of(f);
    if (fd < 0 || ::tcgetattr(fd, &hold.found) != 0) return false;
    hold.set = mode_from(hold.found, mode);
    hold.given_back = 0;
    hold.fd = fd;
    if (::tcsetattr(fd, TCSANOW, &hold.set) != 0) {
        hold.fd = -1;
        return false;
    }
    return true;
}

void give_terminal_back(terminal_holder who) {
    auto& hold = hold_of(who);
    const int fd = hold.fd;
    if (fd >= 0 && !hold.given_back) {
        ::tcsetattr(fd, TCSANOW, &hold.found);
        hold.given_back = 1;
    }
}

void take_terminal_again(terminal_holder who) {
    auto& hold = hold_of(who);
    const int fd = hold.fd;
    if (fd >= 0 && hold.given_back && in_foreground(posix::file_of(fd))) {
        ::tcsetattr(fd, TCSANOW, &hold.set);
        hold.given_back = 0;
    }
}

void release_terminal(terminal_holder who) {
    auto& hold = hold_of(who);
    const int fd = hold.fd;
    if (fd < 0) return;
    hold.fd = -1;
    if (!hold.given_back) ::tcsetattr(fd, TCSANOW, &hold.found);
    hold.given_back = 0;
}

void posix::release_held_terminals() {
    for (int who = 0; who < terminal_holders; ++who)
        release_terminal(static_cast<terminal_holder>(who));
}

}  // namespace host
