// Every way out of the program, and what must be undone on each: the
// terminal restorers, run on the normal end, an error end, an exit from
// inside a library and the signals that end the program; and what a
// program stopped from outside gives back.
//
// The signals that end the program are every one whose default ends a
// process, the real-time ones included, but KILL and STOP (which no program
// can catch) and PIPE and XFSZ (ignored, so that a reader gone away and a
// file over the size limit are errors where they strike). Each runs the
// terminal restorers, removes the outputs' files not complete and ends the
// program as the signal would, with the same status. A signal ignored when
// the run starts (nohup, a shell's trap '') stays ignored. While a file is
// written in place the host holds them back, and one that comes meanwhile
// ends the program once the file is whole. A fault of the processor itself
// (SEGV, BUS, FPE, ILL raised by an instruction) is cleaned up after in the
// same way and then ends the program by the action it had before the run
// (its default, or a sanitizer's report). Nothing can be done on SIGKILL
// or SIGSTOP, or when the machine stops.
#pragma once

#include <csignal>

namespace host {

// Registers a function that puts the terminal back as it was; every one
// registered runs once on every way out: the end of the run
// (finish_process, abandon_process, finish_out_of_memory), an exit from
// inside a library, and the signals that end the program. It runs in a
// signal handler and may only do what is safe there. Registering one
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
