// The files the run writes besides its standard streams: one table of
// outputs, and how each one's file is opened at the start and its content
// put in place.
//
// At the start of the run each output's path is opened for writing by the
// system, which follows links and applies its own checks, but nothing is
// truncated: a file that turns out to be an input, a standard stream's
// file, pipe or socket, or another output is refused untouched (not
// written; the run ends with status 1). What the path names decides how the
// content goes there once it is whole: a device, a pipe or a terminal is
// written straight; an existing file is replaced whole, as cp and rsync
// replace it, keeping its permissions (not its set-id bits), owner and
// group, and written in place where a replacement cannot keep the file as
// it was (several names, a folder that may not be written or that lets no
// name be renamed or removed); a new file appears whole or not at all. A
// file written in place is locked against other runs writing it (waited
// for) and written with every signal that would end the run held back, so
// that it holds the old content or the whole new one. A file the run made
// and did not complete is removed on every way out the program has a say
// in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "host/files.h"

namespace host {

// How an output's content comes.
enum class output_content : uint8_t {
    // Handed over whole when it is made (the snapshot, made by the emulated
    // PC at the end of each graphics mode); a second one looks the path up
    // again.
    whole,
    // Written as it grows, from the start of the run, and put in place at
    // its end (the transcript of the console's bytes).
    streamed,
};

enum class output : uint8_t { snapshot, transcript };

// One row an output: the setting that names its file, how a message names
// it, and how its content comes. Every loop over the outputs (opening,
// refusing, finishing, letting go, the files a signal removes) reads this
// table; the row's place is its output's number.
struct output_row {
    output id;
    const char* setting;
    const char* what;
    output_content content;
};

constexpr std::array<output_row, 2> output_table{{
    {output::snapshot, "KURVO_SNAPSHOT", "snapshot", output_content::whole},
    {output::transcript, "KURVO_TRANSCRIPT", "transcript", output_content::streamed},
}};

constexpr bool rows_in_place() {
    for (std::size_t i = 0; i < output_table.size(); ++i)
        if (static_cast<std::size_t>(output_table[i].id) != i) return false;
    return true;
}
static_assert(rows_in_place(), "each output's row stands at its number");

// The file the output is to be written to (empty: not asked for). Set
// before start_outputs.
void set_output_path(output o, std::string_view path);

// Opens what the outputs' paths name, refuses an output that is the same
// file as another output or as a standard stream's file, and begins the
// streamed ones.
void start_outputs();

// Refuses every output that is the file f, just opened for reading by the
// name given ("kurvo: NAME is the data file NAME; nothing written").
void check_input_file(file f, const char* name);

// Whether f, just opened for reading, is a file an output made as the run
// started through a link to a file not there yet: what the name names was
// not there before the run, and the reader treats it as missing.
bool made_by_outputs(file f);

// Asked for and not refused.
bool output_wanted(output o);

// A streamed output whose content is being written: append_output takes
// its bytes (written out in pieces as they gather), and nothing while it is
// not receiving.
bool output_receiving(output o);
void append_output(output o, char c);

// A whole output's content, made now: written and put in place at once (a
// failure reported on standard error; the run then fails). Nothing when the
// output is not wanted.
void write_whole_output(output o, std::span<const uint8_t> content);
// Its content could not be made: reported as the reason it was not
// written, and the run fails.
void output_not_made(output o, const char* reason);

namespace testing {

// While redirected, the output goes to path instead, as if the run had
// been started with it; end_redirect puts it back as it was and says
// whether the redirected output was written without a failure (a failure
// still fails the run).
void redirect_output(output o, const std::string& path);
bool end_redirect(output o);

// A file written in place (one with several names, or in a folder the run
// may not write) is copied into in pieces of at most 64 KiB; after_piece,
// when not nullptr, runs after each piece is written, with its number from
// 0, so that a test can send a signal while the file holds the new
// content's start over the old content's rest. Nothing runs for a file
// replaced by a new one or for a device. The body's signal hold is around
// it.
void set_in_place_hook(void (*after_piece)(std::size_t piece));

}  // namespace testing

}  // namespace host
