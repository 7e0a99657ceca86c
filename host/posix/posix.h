// Private to the POSIX body: what its files share. The record a signal
// handler reaches, the ending signals held back, and descriptors as the
// host's files.
#pragma once

#include <termios.h>

#include <climits>
#include <csignal>

#include "host/files.h"
#include "host/internal.h"
#include "host/signals.h"
#include "host/terminal.h"

namespace host::posix {

inline int fd_of(file f) { return static_cast<int>(f.handle); }
inline file file_of(int fd) { return file{fd}; }

// What the signal handlers reach: plain values and arrays only, read and
// written with what is safe in a handler. One record with static lifetime,
// put back by testing::reset() (after the actions and the terminals it
// holds have been put back).
struct signal_state {
    // Each holder's terminal (terminal.h): its descriptor, or -1 when the
    // holder holds none; how the terminal was and how the holder set it;
    // given back (while the program is stopped, or by the holder) until it
    // is taken again.
    struct terminal_hold {
        volatile std::sig_atomic_t fd = -1;
        struct termios found {};
        struct termios set {};
        volatile std::sig_atomic_t given_back = 0;
    };
    terminal_hold holds[terminal_holders];
    // What a view holding the terminal does when the program is stopped from
    // outside and when it is continued (set_terminal_suspenders).
    void (*suspender_give_back)() = nullptr;
    void (*suspender_take_again)() = nullptr;
    // Functions that put the terminal back, run once on every way out.
    void (*restorers[max_terminal_restorers])() = {};
    volatile std::sig_atomic_t restorer_count = 0;
    // Each output's new file not yet in place, and the file made through a
    // link for it and not yet written, removed when the run ends another
    // way: each by its folder (-1: none) and its name there. The slot is
    // the output's row in output_table.
    struct temporary_file {
        volatile std::sig_atomic_t folder = -1;
        char name[NAME_MAX + 1] = {};
    };
    temporary_file temporaries[output_count];
    temporary_file made_files[output_count];
    // The actions the handlers replaced, by signal number, put back at the
    // end of a run; a signal left as it was (ignored when the run started)
    // is not replaced.
    bool handlers_installed = false;
    struct sigaction previous_actions[NSIG] = {};
    bool replaced[NSIG] = {};
};

extern signal_state signals;

// The signals that end the program held back while the calling thread
// makes or renames a temporary file, or writes a file in place, so that a
// signal finds the file either recorded or gone, and the old content or
// the whole new one. One that comes meanwhile ends the program when the
// last hold is let go; one that another thread takes meanwhile (a library's
// thread) waits for that too (signals.cpp). Holds nest.
class handled_signals_blocked {
public:
    handled_signals_blocked();
    ~handled_signals_blocked();
    handled_signals_blocked(const handled_signals_blocked&) = delete;
    handled_signals_blocked& operator=(const handled_signals_blocked&) = delete;

private:
    sigset_t previous_;
};

// Removes the files of the outputs that are not complete (the new files not
// in place, the files made through a link not yet written). The handler of
// the signals that end the program and the exit hook call it after the
// terminal restorers; it is safe in a signal handler (output_files.cpp).
void remove_temporaries();

// Every terminal still held put back and forgotten; safe in a signal
// handler (terminal.cpp).
void release_held_terminals();

}  // namespace host::posix
