// Private to host/: the host's own record, and what the code that is the
// same on every system asks of the body (host/<os>/) that the build chose.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "host/outputs.h"

namespace host {

constexpr std::size_t output_count = output_table.size();

// What the run asked of an output.
struct output_request {
    std::string path = {};  // empty: not asked for
    bool refused = false;   // the same file as an input, a standard stream or another output
};

// The host's state apart from what a signal handler reaches (that is the
// body's signal record): one record with static lifetime, put back by
// testing::reset() and start_process.
struct host_record {
    // The standard output: bytes not yet written; stopped by a reader that
    // went away (EPIPE) or a write error, and only an error fails the run;
    // the last byte written was not a line end, so that on a terminal the
    // cursor stands in the middle of a line.
    std::string pending_output;
    bool output_stopped = false;
    bool output_write_failed = false;
    bool output_line_open = false;
    // What has been written to the standard output, a terminal, ends in the
    // middle of a line: read by end_open_line, on every way out too.
    volatile std::sig_atomic_t terminal_line_open = 0;

    bool notes = true;        // KURVO_NOTES is not "off"
    bool notes_kept = false;  // under test: kept in kept_notes, not written
    std::string kept_notes;

    output_request outputs[output_count];
    std::string streamed[output_count];  // a streamed output's bytes not yet written
    bool output_failed = false;          // an output was refused or not written
};

extern host_record record;

// Lets go of everything open of every output (outputs.cpp).
void close_outputs();
// Puts every streamed output in place (outputs.cpp).
void finish_streamed_outputs();

// What the body does, in the common code's terms.
namespace body {

// The process (start_process, finish_process, testing::reset).
void open_standard_descriptors();
void install_signal_handlers();
void remove_signal_handlers();
// The terminal restorers, once each, then every terminal still held put
// back, then the line the standard output left open on the terminal ended
// (end_open_line, terminal.h), so that the shell's next output starts a
// line of its own after every way out, as after the normal end.
void run_terminal_restorers();
// The signal record back to its start, after the signal actions and the
// terminals held have been put back.
void reset_signals();

// The outputs, each by its row's place (its slot in the signal record).
// Looks the path up as the run starts (or again for a second whole
// content).
void look_up_output(std::size_t slot, const std::string& path);
bool output_looked_up(std::size_t slot);
// What two writers can share: a file (a regular one, or a new name), a
// pipe (named or not) or a socket; devices (the null device, a terminal)
// are shared by no one.
enum class shared_stream : uint8_t { none, file, pipe, socket };
// Two outputs name the same file, pipe or socket.
shared_stream same_output(std::size_t a, std::size_t b);
// The output names the file, pipe or socket that the standard stream is.
shared_stream output_shares_stream(std::size_t slot, file standard);
// The output is the file f.
bool output_is_file(std::size_t slot, file f);
// f, opened for reading, is the file the output made through a link as the
// run started (a file not there before the run).
bool output_made_file(std::size_t slot, file f);
// Decides where the content goes (for the path last looked up) and opens
// it; then the content is appended and the output finished, which puts the
// content in place and lets go of everything: the errno or the problem that
// stopped it, or none.
void begin_output(std::size_t slot);
bool output_receiving(std::size_t slot);
void append_output(std::size_t slot, const char* bytes, std::size_t size);
struct output_failure {
    int error = 0;                  // the errno of the first step that failed
    const char* problem = nullptr;  // or a failure that has no errno
};
output_failure finish_output(std::size_t slot);
// The content could not be made: finishing reports this problem.
void set_output_problem(std::size_t slot, const char* problem);
// Lets go of everything open; a new file not in place goes, and so does a
// file made through a link and not written.
void let_go_output(std::size_t slot);
// Under test: the output's open state set aside for a redirected run and
// brought back after it.
void set_output_aside(std::size_t slot);
void bring_output_back(std::size_t slot);

// A body's own record of each output (File, which knows its slot), by its
// row in output_table; and, under test, the one set aside while an output
// is redirected.
template <typename File>
struct output_slots {
    File files[output_count];
    File aside[output_count];

    File& file_in(std::size_t slot) {
        File& out = files[slot];
        out.slot = slot;
        return out;
    }
    void put_aside(std::size_t slot) {
        aside[slot] = std::move(files[slot]);
        files[slot] = File{};
    }
    void bring_back(std::size_t slot) {
        files[slot] = std::move(aside[slot]);
        aside[slot] = File{};
    }
};

// A file written in place is copied into in pieces of this size;
// after_in_place_piece, when set (testing::set_in_place_hook), runs after
// each piece.
constexpr std::size_t in_place_piece = 65536;
extern void (*after_in_place_piece)(std::size_t piece);

}  // namespace body

}  // namespace host
