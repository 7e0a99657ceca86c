// The emulated machine's state and the links between the platform's units.
//
// Private to platform/: the other layers see only pc.h and view.h. The
// state is one record with static lifetime, put back to power-on by
// testing::reset() and set up from the process by run_program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc.h"
#include "platform/view.h"

namespace platform {

struct machine_state {
    uint8_t video_memory[frame_buffer_size] = {};
    int16_t mode = 3;
    int16_t cursor_row = 0;
    int16_t cursor_column = 0;

    // CRT controller: the index last written to port 0x3D4.
    uint8_t crtc_index = 0;
    bool is_pc = true;
    // When set, registers 14 and 15 keep reading fixed_cursor_address.
    bool cursor_address_fixed = false;
    uint16_t fixed_cursor_address = 0;

    uint16_t dos_version = 0x031E;  // DOS 3.30
    std::string environment;        // the environment block's bytes

    // Console output: when captured (under test) every console byte is
    // kept here for take_console_output; otherwise the text-mode bytes wait
    // here for the next flush to the standard output.
    bool capture = false;
    std::string console_out;

    // Test keyboard: key waits in text mode take these keys.
    bool test_keyboard = false;
    std::string keys;
    std::size_t next_key = 0;

    std::string snapshot_path;  // empty: no snapshot
    bool keep_transcript = false;
    std::string transcript_path;
    std::string transcript;          // console bytes not yet written to the transcript
    bool file_write_failed = false;  // a snapshot or transcript was not written
};

extern machine_state machine;

// Text geometry of the current mode: 25 rows of 80 or 40 cells.
constexpr int text_rows = 25;
int text_columns();

// Writes the pending text-mode console output to the standard output.
void flush_console();

// Files and keys (files.cpp).
void reset_files(bool from_process);
int key_from_keyboard();  // text mode: the standard input or the test keys
void leave_raw_terminal();
void run_terminal_restorers();
void install_signal_handlers();
void remove_signal_handlers();

// The view's part in the mode changes and key waits (screen.cpp).
void graphics_started();  // text -> graphics: open the view
void graphics_ended();    // graphics -> text or exit: close view, snapshot
int key_from_view();      // graphics mode: the view's key, or -1
void detach_view_quietly();

// Output files (output_files.cpp).
void write_snapshot();
// The transcript: opened as the run starts, written as it grows, put into
// place at the end.
void start_transcript();
void transcript_output(char c);
void write_transcript();

}  // namespace platform
