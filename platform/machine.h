// The emulated machine's state and the links between the platform's units.
//
// Private to platform/: the other layers see only pc.h and view.h. The
// state is one record with static lifetime, put back to power-on by
// testing::reset() and set up from the process by run_program.
#pragma once

#include <termios.h>

#include <array>
#include <climits>
#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/display_list.h"
#include "platform/pc.h"
#include "platform/snapshot.h"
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

// An output file (the snapshot or the transcript), from the start of the run,
// when the kernel opens what its path names, to the moment its content is in
// place (output_files.cpp says how).
struct output_file {
    const char* setting = "";  // the environment variable that names it
    const char* what = "";     // how a message names it
    std::string path = {};     // empty: not asked for
    bool refused = false;      // the same file as an input or the other output
    bool opened = false;       // the path has been looked up (open_output)
    // What the path named at the start: the file opened for writing (never
    // truncated before the content is whole; made through a link to a file
    // not there yet), or -1 with the folder (O_PATH) and the name a new file
    // is to get there.
    int fd = -1;
    int folder = -1;
    std::string name = {};
    bool open_later = false;        // a pipe nobody reads yet: opened when written
    int error = 0;                  // errno of the first step that failed
    const char* problem = nullptr;  // or a failure that has no errno
    // While it is written: where the content goes (the target itself, a new
    // file beside it, or a memory file copied into the target at the end).
    int content = -1;
    int content_folder = -1;  // the new file's folder; -1: no new file
    int slot = 0;             // its entry in signal_state::temporaries and made_files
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

    bool notes = true;      // KURVO_NOTES is not "off"
    std::string notes_out;  // under test: the notes, kept for take_notes

    // Standard output: a reader that went away (EPIPE) or a write error
    // stops the console output there; only an error fails the run.
    bool console_stopped = false;
    bool console_write_failed = false;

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

    output_file snapshot_file{.setting = "KURVO_SNAPSHOT", .what = "snapshot"};
    snapshot_form snapshot;  // its size and colours
    output_file transcript_file{.setting = "KURVO_TRANSCRIPT", .what = "transcript", .slot = 1};
    std::string transcript;          // console bytes not yet written to the transcript
    bool file_write_failed = false;  // a snapshot or transcript was not written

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
    // The terminal in raw mode for a key read, or -1, how it was and how
    // the read wants it; raw_suspended while the program is stopped.
    volatile std::sig_atomic_t raw_fd = -1;
    struct termios saved_terminal {};
    struct termios raw_terminal {};
    volatile std::sig_atomic_t raw_suspended = 0;
    // What a view holding the terminal does when the program is stopped from
    // outside and when it is continued (set_terminal_suspenders).
    void (*give_terminal_back)() = nullptr;
    void (*take_terminal_again)() = nullptr;
    // Functions that put the terminal back, run once on every way out.
    void (*restorers[max_terminal_restorers])() = {};
    volatile std::sig_atomic_t restorer_count = 0;
    // The new files of the snapshot and the transcript not yet in place,
    // and the files made through a link for them and not yet written,
    // removed when the run ends another way: each by its folder (-1: none)
    // and its name there.
    struct temporary_file {
        volatile std::sig_atomic_t folder = -1;
        char name[NAME_MAX + 1] = {};
    };
    temporary_file temporaries[2];
    temporary_file made_files[2];
    // The actions the handlers replaced, put back at the end of a run.
    bool handlers_installed = false;
    struct sigaction previous_actions[14] = {};
    bool exit_hook_installed = false;
};

extern signal_state signals;

// The text columns of the current mode: 80 or 40.
int text_columns();

// Writes the pending text-mode console output to the standard output.
void flush_console();
// At the end of a run: a line end on the terminal after a console line
// left open, so that the shell's prompt starts a line of its own.
void end_console_line();

// Draws a UTF-8 sequence begun on the graphics screen and not complete as
// its bytes' own glyphs, where the cursor stands; nothing when none is.
void finish_character();

// Files and keys (files.cpp). close_files closes every file opened and
// leaves raw mode (power_on calls it); reset_files then sets the files up
// for a run from the process or for a test.
void close_files();
void reset_files(bool from_process);
int key_from_keyboard();  // text mode: the standard input or the test keys
void run_terminal_restorers();
void install_signal_handlers();
void remove_signal_handlers();

// The display list's part (display_list.cpp): kept from now on or not, a
// glyph drawn, the screen scrolled up one text row, the mode set.
void keep_display(bool keep);
void record_glyph(uint8_t code, int row, int column, uint8_t colour);
void display_scrolled();
void display_cleared();

// The view's part in the mode changes and key waits (screen.cpp).
void graphics_started();     // text -> graphics: open the view
void graphics_ended();       // graphics -> text or exit: close view, snapshot
int key_from_view();         // graphics mode: the view's key, or -1
void keep_snapshot_frame();  // the screen now is the one the snapshot keeps
void detach_view_quietly();

// Handled signals held back while the calling thread makes or renames a
// temporary file, so that a signal finds it either recorded or gone.
class handled_signals_blocked {
public:
    handled_signals_blocked();
    ~handled_signals_blocked();
    handled_signals_blocked(const handled_signals_blocked&) = delete;
    handled_signals_blocked& operator=(const handled_signals_blocked&) = delete;

private:
    sigset_t previous_;
};
// Descriptors 0, 1 and 2 that arrive closed are opened on /dev/null, so
// that no file the program opens takes their numbers.
void open_standard_descriptors();

// Output files (output_files.cpp). start_output_files opens what the
// settings name and refuses a file that is the file behind a standard
// descriptor or the other output; check_input_file refuses an output that
// is a file just opened for reading; close_output_files lets go of what is
// still open at the end.
void start_output_files();
void check_input_file(int fd, const char* name);
void close_output_files();
// Removes the files of the outputs that are not complete (the new files not
// in place, the files made through a link not yet written). The handler of
// the signals that end the program and the exit hook call it after the
// terminal restorers; it is safe in a signal handler.
void remove_temporaries();
void write_snapshot();
// The transcript: written as it grows, put into place at the end.
void transcript_output(char c);
void write_transcript();

}  // namespace platform
