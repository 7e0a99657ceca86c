// The emulated machine's state and the links between the platform's units.
//
// Private to platform/: the other layers see only pc.h and view.h. The
// state is one record with static lifetime, put back to power-on by
// testing::reset() and set up from the process by run_program.
#pragma once

#include <termios.h>

#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc.h"
#include "platform/view.h"

namespace platform {

// One buffered reader over a file descriptor, or over bytes in memory
// (fd -1) for the test seam.
struct stream {
    int fd = -1;
    bool keyboard = false;  // the standard input or the console device: key waits
    bool terminal = false;  // reads from a terminal: a person types what it reads
    bool ended = false;     // end of file, a read error, or Ctrl-Z: nothing more is read
    // Filled by read() as it is needed; never cleared beforehand.
    std::unique_ptr<uint8_t[]> buffer;
    std::size_t capacity = 0;
    std::size_t pos = 0;
    std::size_t len = 0;
};

// An output file on its way: bytes go either into a new file beside the
// real target, renamed into place when all is written, or, for a device,
// pipe or socket (where nothing partial can be left behind), straight into
// the target itself.
struct output_file {
    int fd = -1;
    std::string target;  // where the file ends up: links followed
    std::string temp;    // the new file; empty when writing straight
    int error = 0;       // errno of the first step that failed
};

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
    // The last text-mode byte for the standard output was not a line end:
    // on a terminal the cursor stands in the middle of a line.
    bool console_line_open = false;

    // Test keyboard: key waits in text mode take these keys.
    bool test_keyboard = false;
    std::string keys;
    std::size_t next_key = 0;

    bool notes = true;          // KURVO_NOTES is not "off"
    std::string notes_out;      // under test: the notes, kept for take_notes
    std::string snapshot_path;  // empty: no snapshot
    bool keep_transcript = false;
    std::string transcript_path;
    std::string transcript;          // console bytes not yet written to the transcript
    bool file_write_failed = false;  // a snapshot or transcript was not written
    output_file transcript_file;

    // DOS files: the standard input and every file opened (never closed
    // during a run); where the console device "/dev/con" opens.
    stream standard_input;
    std::vector<std::unique_ptr<stream>> opened_streams;
    bool console_device_present = true;  // the process has a controlling terminal
    std::string console_device_path;     // under test: the stand-in; empty: none
    int open_error = 0;                  // errno of the last open_file that failed

    // The view the screen is shown on; nullptr: the null view.
    const view* attached_view = nullptr;
};

extern machine_state machine;

// What the signal handlers reach, apart from the machine: plain values and
// arrays only, read and written with what is safe in a handler.
struct signal_state {
    // The terminal in raw mode for a key read, or -1, and how it was.
    volatile std::sig_atomic_t raw_fd = -1;
    struct termios saved_terminal {};
    // Functions that put the terminal back, run once on every way out.
    void (*restorers[max_terminal_restorers])() = {};
    volatile std::sig_atomic_t restorer_count = 0;
    // The transcript's temporary file, removed when a signal ends the run.
    char transcript_temp[4096] = {};
    // The actions the handlers replaced, put back at the end of a run.
    bool handlers_installed = false;
    struct sigaction previous_actions[3] = {};
};

extern signal_state signals;

// Text geometry of the current mode: 25 rows of 80 or 40 cells.
constexpr int text_rows = 25;
int text_columns();

// Writes the pending text-mode console output to the standard output.
void flush_console();
// At the end of a run: a line end on the terminal after a console line
// left open, so that the shell's prompt starts a line of its own.
void end_console_line();

// Files and keys (files.cpp). close_files closes every file opened and
// leaves raw mode; reset_files then sets the files up for a run from the
// process or for a test.
void close_files();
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
