// The host: the process and the operating system the emulated PC runs on.
//
// This layer is the only code that calls the operating system. The emulated
// PC (platform/) asks it, in the PC's terms, for what it needs from the
// machine it runs on: the environment and the standard streams, a file to
// read, a key from a terminal, the picture's and the transcript's files put
// in place, a message on standard error, a clean-up that runs on every way
// out. The views (views/) ask it for their terminal and for loading the
// window's library; the plot application writes its notes through it. It
// calls nothing above it and uses only the C++ library and the operating
// system's.
//
// One header a service: process.h (the run's start and end, the standard
// output), files.h, terminal.h, signals.h (every way out), outputs.h (the
// snapshot and the transcript), messages.h, library.h and utf8.h. What is
// the same on every system is in the .cpp files beside them; what one
// system does is in that system's body, host/<os>/ (host/posix/ for Linux
// and the other POSIX systems), which the build chooses (KURVO_HOST_BODY).
// A port is a new body, with the same headers and the same tests.
#pragma once

#include <span>

namespace host {

// ----------------------------------------------------------- the process

// The environment the process was started with: its "NAME=value" texts, in
// order.
std::span<const char* const> environment();

// The value of the environment variable name as UTF-8 text; nullptr when it
// is not set. (getenv may give another encoding where the system keeps the
// environment in UTF-16.)
const char* environment_variable(const char* name);

// The program's arguments, argv[0] first, as UTF-8 texts the way the user
// typed them: argc and argv as main has them where the system hands the
// program its arguments in UTF-8, read again from the system where it
// hands them over in another encoding. The texts last as long as the
// process.
struct program_arguments {
    int count;
    char** words;
};
program_arguments arguments(int argc, char** argv);

// The start of a run from the process: descriptors 0, 1 and 2 that arrived
// closed are opened on the null device (so that no file the program opens
// takes their numbers); the signals that end the program are handled
// (signals.h) and SIGPIPE and SIGXFSZ ignored (a reader that went away and
// a file grown past its size limit are then errors where they are written);
// nothing is pending for the standard output; no output is asked for
// (outputs.h); notes are on and written to standard error; memory that
// cannot be had ends the run at once (finish_out_of_memory, status 1).
void start_process();

// The end of a run (a normal end, an error end, or an exception on its way
// out): the streamed outputs put in place, the standard output flushed, a
// line end on the terminal after a line the standard output left open
// there (as DOS gave one before its prompt; it is not part of the
// program's output), every output let go, the terminal restorers run, the
// signals as they were before start_process. Returns the exit status: 1 in
// place of 0 when an output or the standard output could not be written (a
// reader of the standard output that went away is no error).
int finish_process(int status);

// The end of a run that cannot go on (an exception the program does not
// handle passing through): nothing is put in place. Every output is let
// go, its new file removed and a file made through a link removed again,
// so that the files the run was to write stay as they were (a device or a
// pipe keeps what it was sent); the standard output so far is written, with
// a line end on the terminal after a line left open; the terminal restorers
// run and the signals are put back as they were before start_process.
void abandon_process();

// The end of a run that ran out of memory, wherever that was (an
// allocation the C++ library could not make, or a std::bad_alloc the PC
// catches): as abandon_process, and the message "kurvo: out of memory" on
// standard error. It needs no memory of its own. Returns 1, the status of a
// failed run.
int finish_out_of_memory();

// ------------------------------------------------------- standard output

// A byte for the standard output. The bytes gather and are written in one
// go when 16 KiB have gathered, at a flush, before a message on standard
// error and at the end of the run. A write that fails stops the standard
// output there: a reader that went away (EPIPE) silently, any other error
// with a message, and the run then fails.
void standard_output_byte(char c);
void flush_standard_output();

// --------------------------------------------------------------- test seam

namespace testing {

// The host back to its start state, isolated from the process: nothing
// pending for the standard output, no output asked for or open, notes on
// and kept for take_notes (messages.h), no terminal restorers or
// suspenders, no terminal held (each one held is put back first), the
// signal actions as they were before start_process (put back first).
void reset();

}  // namespace testing

}  // namespace host
