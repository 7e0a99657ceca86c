// The terminal the program runs at: its size, whether the program is in its
// foreground, waiting for what it sends, and holding it in a mode that
// takes single keys.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/files.h"

namespace host {

// What the terminal shows: columns and rows of cells, and the text area's
// size in pixels where the terminal reports it (0 where it does not).
struct terminal_size {
    int columns = 80, rows = 24, pixel_width = 0, pixel_height = 0;
    bool operator==(const terminal_size&) const = default;
};

// The size of the terminal f is; 80 by 24 cells and no pixels when it
// reports none.
terminal_size size_of_terminal(file f);

// Whether the program's process group is the terminal's foreground group:
// a program in the background that touches the terminal is stopped.
bool in_foreground(file f);

// Waits until the program's process group is the foreground group of the
// terminal f is, at most the time given; a signal may end the wait sooner.
// True when it is in the foreground. Where a terminal has no background
// (a console window), true at once.
bool wait_for_foreground(file f, int milliseconds);

// Ends the line that what the standard output wrote to the terminal left
// open (the cursor in the middle of a line) with a line end, as the end of
// the run does, so that what comes next starts a line of its own; nothing
// when the standard output is no terminal or no line is open. Safe in a
// signal handler; the host runs it on every way out after the restorers
// (signals.h). A view writing under the standard output's text calls it
// first.
void end_open_line();

// Reads at most size bytes of what the terminal f sends (keys, answers to
// queries) into buffer, with the results of read (files.h), but never
// stops the program: when the program is not in the terminal's foreground
// (the shell's job control may move it to the background at any moment,
// just after a test of in_foreground too), it returns read_failed at once
// with nothing read, and the caller waits for the foreground
// (wait_for_foreground). Where a terminal has no background (a console
// window), the same as read.
long read_terminal(file f, void* buffer, std::size_t size);

// What waiting for input on f came to within the time given: f a terminal,
// a pipe or any file the system can wait on (a file on disk is ready at
// once, its end included); 0 milliseconds asks without waiting, so that a
// read that follows a ready answer returns at once.
enum class input_wait : uint8_t {
    ready,        // something can be read (or the end of it)
    timed_out,    // nothing came in time
    interrupted,  // a signal ended the wait
    hung_up,      // the terminal went away or cannot be waited on
    failed,       // the wait itself failed
};
input_wait wait_for_input(file f, int milliseconds);

// How a terminal held by the program takes keys.
enum class key_mode : uint8_t {
    // A key press at a time, without Enter and without the terminal's own
    // echo; the interrupt key still interrupts; the suspend key arrives as
    // a key instead of stopping the program with the terminal changed.
    single_keys,
    // As single_keys, and further: Enter arrives as a carriage return, the
    // quit key is a key, no flow control, no extended input processing.
    raw_keys,
};

// Who holds a terminal's mode: the emulated PC's keyboard during a key
// read, or a view drawing on the terminal. Each holder's record keeps how
// the terminal was and how the holder set it, where a signal handler
// reaches them.
enum class terminal_holder : uint8_t { keyboard, view };
constexpr int terminal_holders = 2;

// Sets the terminal f is to mode for the holder, keeping how it was; false,
// with nothing kept or changed, when its mode cannot be read or set. The
// host puts a held terminal back on every way out, after the terminal
// restorers (signals.h); the keyboard's terminal also while the program is
// stopped from outside, taking it again when the program is continued in
// the foreground.
bool hold_terminal(terminal_holder who, file f, key_mode mode);
// Puts the terminal back as the holder found it, once until it is taken
// again; nothing when the holder holds none. Safe in a signal handler.
void give_terminal_back(terminal_holder who);
// Sets the terminal given back as the holder set it again, when the program
// is in its foreground. Safe in a signal handler.
void take_terminal_again(terminal_holder who);
// Puts the terminal back (unless it has been given back already) and
// forgets it. Safe in a signal handler.
void release_terminal(terminal_holder who);

}  // namespace host
