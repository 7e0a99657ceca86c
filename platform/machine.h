// The emulated machine's state and the links between the platform's units.
//
// Private to platform/: the other layers see only pc.h and view.h. The
// state is one record with static lifetime, put back to power-on by
// testing::reset() and set up from the process by run_program. What the
// PC asks of the machine it runs on is the host's (host/).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "host/files.h"
#include "platform/display_list.h"
#include "platform/pc.h"
#include "platform/snapshot.h"
#include "platform/vector_picture.h"
#include "platform/view.h"

namespace platform {

// One buffered reader over a host file, or over bytes in memory (no file)
// for the test seam.
struct stream {
    host::file file;
    bool keyboard = false;  // the standard input or the console device: key waits
    bool terminal = false;  // reads from a terminal: a person types what it reads
    bool ended = false;     // end of file, a read error, or Ctrl-Z: nothing more is read
    // Filled by read() as it is needed; never cleared beforehand.
    std::unique_ptr<uint8_t[]> buffer;
    std::size_t capacity = 0;
    std::size_t pos = 0;
    std::size_t len = 0;
};

// Text geometry: 25 rows of 80 cells, or of 40 in modes 4 and 5.
constexpr int text_rows = 25;
constexpr int widest_text_row = 80;
using cell_characters = std::array<int16_t, text_rows * widest_text_row>;

// Every cell without a character, as a mode set leaves them.
constexpr cell_characters no_characters() {
    cell_characters cells{};
    cells.fill(no_character);
    return cells;
}

struct machine_state {
    uint8_t video_memory[frame_buffer_size] = {};
    int16_t mode = 3;
    int16_t cursor_row = 0;
    int16_t cursor_column = 0;
    // The code of the character the console drew last in each cell of a
    // graphics screen, rows widest_text_row apart (screen_image::characters).
    cell_characters characters = no_characters();

    // The graphics-mode teletype under the utf-8 charset: the bytes of the
    // sequence begun and not yet complete, how many it takes (0: none
    // begun), and the characters without a glyph already named in a note.
    charset console_charset = charset::cp437;
    // KURVO_KEEP: a terminal view leaves its last picture on the terminal.
    bool keep_terminal_picture = true;
    uint8_t sequence[4] = {};
    uint8_t sequence_length = 0;
    uint8_t sequence_count = 0;
    std::unordered_set<char32_t> noted_characters;

    // CRT controller: the index last written to port 0x3D4.
    uint8_t crtc_index = 0;
    bool is_pc = true;
    // When set, registers 14 and 15 keep reading fixed_cursor_address.
    bool cursor_address_fixed = false;
    uint16_t fixed_cursor_address = 0;

    uint16_t dos_version = 0x031E;  // DOS 3.30
    std::string environment;        // the environment block's bytes

    // Console output: when captured (under test) every console byte is
    // kept here for take_console_output; otherwise the text-mode bytes go
    // to the host's standard output.
    bool capture = false;
    std::string console_out;
    // The standard output is a terminal, whose character set is UTF-8 when
    // the locale's is; a C2 byte held back there until the next byte shows
    // whether the two make a C1 control.
    bool console_on_terminal = false;
    bool terminal_utf8 = false;
    bool held_c1_lead = false;
    // Told every console byte (listen_to_console).
    console_listener listener = nullptr;

    // Test keyboard: key waits in text mode take these keys.
    bool test_keyboard = false;
    std::string keys;
    std::size_t next_key = 0;

    // The snapshot is taken of this copy of video memory: the screen at the
    // last key wait in graphics mode, before the key's echo; where no key
    // was awaited, the screen at the end of graphics mode.
    uint8_t snapshot_frame[frame_buffer_size] = {};
    bool snapshot_frame_kept = false;

    // What the drawers and the teletype drew (display_list.h), kept when a
    // vector snapshot is asked for; and the list as it was when the
    // snapshot's frame was kept.
    bool display_kept = false;
    display_list display;
    display_list snapshot_display;

    // The snapshot's picture format, by its file's name (KURVO_SNAPSHOT).
    picture_format snapshot_format = picture_format::png;
    snapshot_form snapshot;  // its size and colours

    // DOS files: the standard input and every file opened (never closed
    // during a run); where the console device "/dev/con" opens.
    stream standard_input;
    std::vector<std::unique_ptr<stream>> opened_streams;
    bool console_device_present = true;  // the process has a controlling terminal
    std::string console_device_path;     // under test: the stand-in; empty: none
    int open_error = 0;                  // the reason the last open_file failed (an errno value)

    // The view the screen is shown on; nullptr: the null view.
    const view* attached_view = nullptr;
};

extern machine_state machine;

// The text columns of the current mode: 80 or 40.
int text_columns();

// Writes the pending text-mode console output to the standard output.
void flush_console();

// Draws a UTF-8 sequence begun on the graphics screen and not complete as
// its bytes' own glyphs, where the cursor stands; nothing when none is.
void finish_character();

// Files and keys (files.cpp). close_files closes every file opened and
// lets go of a terminal held for a key read (power_on calls it);
// reset_files then sets the files up for a run from the process or for a
// test.
void close_files();
void reset_files(bool from_process);
int key_from_keyboard();  // text mode: the standard input or the test keys

// The display list's part (display_list.cpp): kept from now on or not, a
// glyph drawn, the screen scrolled up one text row, the mode set.
void keep_display(bool keep);
void record_glyph(uint8_t code, int row, int column, uint8_t colour);
void display_scrolled();
void display_cleared();

// The view's part in the mode changes and key waits (screen.cpp).
void graphics_started();     // text -> graphics: open the view
void graphics_ended();       // graphics -> text or exit: close view, snapshot
void graphics_abandoned();   // graphics -> a run that cannot go on: close view
int key_from_view();         // graphics mode: the view's key, or -1
void keep_snapshot_frame();  // the screen now is the one the snapshot keeps
void detach_view_quietly();

// The snapshot (outputs.cpp): encoded from the kept frame and handed to the
// host's output whole, when graphics mode ends.
void write_snapshot();

}  // namespace platform
