// The emulated IBM PC with its colour graphics adapter and DOS.
//
// This is the only code that stands for the PC's hardware and its DOS. The
// driver calls the BIOS video, DOS console, DOS version, environment and
// CRT-port services named here; the application uses the console, file,
// key and exit services. What the PC needs of the machine it runs on (the
// process, its files, the terminal, the output files, the messages on
// standard error) it asks of the host (host/process.h), which calls the
// operating system; nothing here calls it. Nothing here calls upward. The
// screen is shown to a person through an attached view (see view.h); with
// no view attached everything runs headless.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// ---------------------------------------------------------------- video memory

// The adapter's frame buffer: 16384 bytes at segment 0xB800, two interlaced
// halves of 100 rows each, 80 bytes a row.
constexpr int frame_buffer_size = 16384;

// Byte offset of the first byte of row y (0 = top).
constexpr int row_offset(int y) { return (y & 1) * 0x2000 + (y >> 1) * 80; }

static_assert(row_offset(0) == 0);
static_assert(row_offset(1) == 0x2000);
static_assert(row_offset(2) == 80);
static_assert(row_offset(199) == 0x2000 + 99 * 80);

uint8_t* frame_buffer();

// ------------------------------------------------------------ BIOS video (10h)

// Function 0: set video mode 3 (80x25 text), 4, 5 (320x200, 2 bits a pixel)
// or 6 (640x200, 1 bit a pixel); any other number sets mode 3. Clears the
// frame buffer and homes the cursor. Leaving a graphics mode first saves the
// picture (KURVO_SNAPSHOT: the screen as it was at the last key wait in that
// mode, before the key's echo, or as it is now when no key was awaited; a
// PNG, or an SVG or PDF file drawn from the display list, display_list.h,
// as the name's ending asks) and closes the view.
void set_video_mode(int16_t mode);
int16_t video_mode();
bool graphics_mode();  // mode 4, 5 or 6

// Function 2: set cursor position on page 0. Rows and columns beyond the
// current geometry are kept within it.
void set_cursor_position(int16_t page, int16_t row, int16_t column);

// ------------------------------------------------------------------- DOS (21h)

// Function 2: console output of one character. In text mode the byte goes to
// the standard output: as it is to a file or a pipe; to a terminal as the PC
// showed it, the control characters the teletype does not act on (and the
// C1 controls) as the glyphs it drew for them, and on a UTF-8 terminal a
// 0xC2 byte held back until the next byte shows whether the two are a C1
// control in UTF-8 (the console on a terminal, pc.cpp). In a graphics mode
// it behaves as the BIOS teletype: a glyph in the mode's highest colour
// replacing the cell, CR, LF (as CR LF), BS, bell (nothing drawn), tab
// (blanks to the next multiple of 8 columns), wrap at the right edge and
// scroll after the last row; other control codes draw their code page 437
// glyph. The cursor moves in every mode (25 rows of 80 cells, 40 in modes 4
// and 5).
//
// Under the utf-8 charset the graphics-mode teletype takes each well-formed
// UTF-8 sequence as one character: its code page 437 glyph in one cell
// (cp437_code in font.h), or the glyph '?' when the code page lacks it,
// with a note naming the character the first time in a run. A byte that
// cannot go on with the sequence begun ends it: the bytes so far are drawn
// as their own code page 437 glyphs, as under cp437, and the byte is taken
// afresh; so are a lone continuation byte, C0, C1 and F5-FF. A sequence
// still open when the cursor is set, a key is awaited or graphics mode ends
// is drawn the same way, where the cursor stands. The transcript is sent
// every byte as it is, in every mode.
void console_output(char c);
// How the console's bytes become characters on the graphics screen
// (KURVO_CHARSET): one byte one code page 437 glyph, or UTF-8.
enum class charset : uint8_t { cp437, utf8 };

// A listener is told every byte console_output writes, in every mode,
// after the byte has gone where it goes; it changes nothing of the PC. One
// at a time (nullptr: none); a run starts with none. The embedding frame
// listens for the graphics package's reports on the graphics screen.
using console_listener = void (*)(char c);
void listen_to_console(console_listener listener);

// A text, character by character through console_output.
void console_write(std::string_view text);
// Formatted console output. The format is always one of the system's own
// texts; user-supplied text is passed as an argument, never as the format.
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Function 1: read one key with echo. Returns the key, or -1 when there is
// none to be had (end of input, no input, or a graphics screen that nobody
// sees); nothing is echoed then. In text mode the key comes from the
// standard input, on a terminal as a single key press without Enter; in a
// graphics mode from the attached view. Pending console output is written
// out first.
int read_key_with_echo();

// Function 30h: major * 256 + minor.
uint16_t dos_version();

// The program environment block: NAME=value texts, each ended by a zero
// byte, the block ended by an empty text (an empty environment is a single
// zero byte). The span ends with that last zero.
std::span<const uint8_t> environment_block();
// Puts NAME=value into the environment block, as the shell's SET does
// before it starts a program: in place of the entry of that name (names
// compared exactly), or after the last entry when there is none; an empty
// value takes the entry out.
void set_environment_entry(std::string_view name, std::string_view value);

// ------------------------------------------------------ CRT controller ports

// Port 0x3D4 takes a register number; reading port 0x3D5 then gives
// register 14 (cursor address, high byte) or 15 (low byte), the address
// being row * columns + column. The index port reads differently from the
// data port on a PC; writes to the data port are ignored.
void port_out(uint16_t port, uint8_t value);
uint8_t port_in(uint16_t port);

// ------------------------------------------------------------------- files

// An input stream with DOS text semantics. Opaque to its users.
struct stream;

stream* standard_input();
// Opens a file for reading; nullptr when it cannot be opened (a folder
// cannot). The exact name "/dev/con" is the console device: the controlling
// terminal, and nullptr when the process has none. A file opened that is
// an output's file (the snapshot's, the transcript's) makes that output
// refused: it is not written, and the run ends with status 1.
stream* open_file(const char* name);
// Why the last open_file that failed did: the system's errno value (EISDIR
// for a folder, ENXIO for a console device the process does not have).
int last_open_error();
// True when a file of that name exists and is not a folder; nothing is
// opened (a named pipe does not block).
bool file_exists(const char* name);
// True when the stream reads from a terminal, where a person types it.
bool is_terminal(const stream* s);
// Reads one line into buffer (at most size - 1 characters and a zero): a
// carriage return is dropped, a line feed ends the line and stays in it,
// Ctrl-Z ends the input (nothing after it is ever read). Returns the number
// of characters stored, or -1 at the end of the input (and for a buffer of
// fewer than 2 bytes). Stored NUL bytes are counted. A longer line comes in
// pieces of size - 1 characters. Before it waits for a terminal, pending
// console output is written out, so that the person sees it first.
int read_line(stream* s, char* buffer, int size);
// Whether the last line read_line gave (last_line), or what it gave of the
// stream's current buffer, held a carriage return it dropped that no line
// feed followed: lines ended by bare carriage returns run together. Only
// the bytes the stream still holds are looked at.
bool bare_carriage_return_read(const stream* s, bool last_line);
// What follows in the input, seen without taking any of it and without
// waiting: data (a line that data input would read: not blank, not a ';'
// comment) before the end of the input or a Ctrl-Z; the end, with only
// blank lines and comments before it; or unknown, when what has come so far
// holds no data line and more could still come (a pipe whose writer has not
// written it yet, a terminal, where nothing is read ahead). Beyond what the
// stream holds, the file is read only when that returns at once (a file on
// disk, a pipe with bytes in it or closed), and what is read stays for the
// reads after.
enum class input_ahead : uint8_t { data, end, unknown };
input_ahead look_ahead(stream* s);
// Reads one character, without echo, with the same text rules (carriage
// returns dropped, Ctrl-Z the end); -1 at the end of the input. On the
// standard input or the console device it is a key wait: in a graphics mode
// the key comes from the view (-1 without one), on a terminal a single key
// press is taken without Enter.
int read_char(stream* s);

// -------------------------------------------------------------------- exit

// Thrown by exit_program and caught by run_program, so that the whole
// program can also run in process (tests, fuzzing).
struct program_exit {
    int status;
};

// Ends the program with the given status.
[[noreturn]] void exit_program(int status);

struct view;

// The process entry: starts the host's process (host::start_process),
// sets the PC up from it (environment; settings KURVO_SNAPSHOT,
// KURVO_SNAPSHOT_SCALE, KURVO_SNAPSHOT_PALETTE, KURVO_TRANSCRIPT,
// KURVO_NOTES, KURVO_CHARSET, KURVO_KEEP; a KURVO_SNAPSHOT ending in .svg or
// .pdf keeps the display list, one ending in another picture format's gets a
// note that a PNG is written), attaches the view the screen is shown on (the
// caller's choice; nullptr, the null view, runs headless), runs entry, and
// finishes when entry returns or calls exit_program: snapshot if still in
// graphics mode, then the host's end (host::finish_process: transcript,
// flush, a line end on a terminal after a line left open, terminal
// restored). Returns the exit status for main: 1 in place of 0 when an
// output file or the standard output could not be written (a reader of the
// standard output that went away is no error). Any other exception abandons
// the run (the view let go, no snapshot, then host::abandon_process: the
// files the run was to write left as they were, the standard output so far
// written, terminal restored) and is then passed on; a std::bad_alloc, in
// the run or in its finish, ends it as out of memory instead
// (host::finish_out_of_memory: the run abandoned, the message "kurvo: out
// of memory" on standard error) and returns 1.
//
// A setting unset or empty takes its default. One of a few words
// (KURVO_SNAPSHOT_SCALE 1 to 8 or device, default 1; KURVO_SNAPSHOT_PALETTE
// screen or print, default screen; KURVO_CHARSET utf-8 or cp437; KURVO_KEEP
// on or off, default on) set to any
// other value is reported on standard error ("kurvo: unknown NAME value
// 'value'; using default") and takes its default. KURVO_CHARSET's default is
// utf-8 when the locale's character set is UTF-8 (the first of LC_ALL,
// LC_CTYPE and LANG that is set and not empty names it after a dot, as
// UTF-8 or utf8 in any case), else cp437.
int run_program(int argc, char** argv, void (*entry)(int argc, char** argv),
                const view* shown_on = nullptr);

// --------------------------------------------------------------- test seam

namespace testing {

// Back to the power-on state, headless and isolated from the process: text
// mode, frame buffer clear, cursor at 0,0, console output captured (not
// written to stdout), empty standard input, no keys, empty environment, a
// PC with DOS 3.30, the cp437 charset, no terminal held for a key read. The
// host beneath it has its own reset (host::testing::reset: notes kept, no
// outputs, no restorers).
void reset();

// Everything written to the console since the last call.
std::string take_console_output();
// The standard input reads these bytes.
void set_standard_input(std::string_view bytes);
// Key waits take these keys, one each; when they run out, waits return -1.
void set_keys(std::string_view keys);
// Environment entries "NAME=value", in order.
void set_environment(std::span<const std::string> entries);
void set_dos_version(uint16_t version);
// A machine that is not a PC: reads of ports 0x3D4 and 0x3D5 give the same
// byte and the cursor address does not move.
void set_machine_is_pc(bool is_pc);
// Console output sent elsewhere: the cursor address in registers 14 and 15
// stays what it is now, while the ports still read as a PC's do.
void set_cursor_address_fixed(bool fixed);
// Where the console device "/dev/con" opens: a file standing in for the
// terminal, or nullptr for none (opening it then fails).
void set_console_device(const char* path);
void set_charset(charset c);
int cursor_row();
int cursor_column();
// The bytes of the emulated machine that follow the frame buffer in memory.
// The frame buffer comes first, with no guard zone after it, so a write past
// its end changes these bytes first: a check for the drawers.
std::span<const uint8_t> bytes_after_frame_buffer();
// Writes the graphics screen to path as the snapshot at the end of graphics
// mode does, in the format the path's ending asks for (a vector picture of
// the display list as it is now); false (and a message on standard error)
// when it was not written.
bool write_snapshot(const std::string& path);

}  // namespace testing

}  // namespace platform
