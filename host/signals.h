// Every way out of the program, and what must be undone on each: the
// terminal restorers, run on the normal end, an error end, an exit from
// inside a library and the signals that end the program; and what a
// program stopped from outside gives back.
#pragma once

#include <csignal>

namespace host {

// Registers a function that puts the terminal back as it was; every one
// registered runs once on every way out: the end of the run
// (finish_process), an exit from inside a library, and the signals INT,
// TERM, HUP, QUIT, ALRM, USR1, USR2, XCPU, VTALRM and PROF. Registering one
// already registered changes nothing. There is room for
// max_terminal_restorers; registering more is a fault of the program, which
// then stops at once (abort) with a message.
constexpr int max_terminal_restorers = 16;
void add_terminal_restorer(void (*restore)());

// A view that holds the terminal (another screen, keys without Enter)
// registers how to give it back while the program is stopped from outside
// (SIGTSTP, as kill -TSTP sends it) and how to take it again when the
// program is continued (SIGCONT), as full-screen terminal programs do;
// nullptr for both when it lets the terminal go. Both run in a signal
// handler and may only do what is safe there (write_all, the terminal
// holds of terminal.h, in_foreground, set a signal_flag). A program
// continued in the background should take nothing (touching the terminal
// there stops it again) until it is in the foreground.
void set_terminal_suspenders(void (*give_back)(), void (*take_again)());

// A value that a signal handler reads or writes.
using signal_flag = volatile std::sig_atomic_t;

// Interrupts the program as the interrupt key (Ctrl-C) at its terminal
// does: the restorers run and the program ends.
void interrupt_program();

}  // namespace host
