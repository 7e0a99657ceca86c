// Pictures and decoders for the view tests: screens built by hand, and
// readers that turn what a view wrote (sixel, kitty graphics, text, Braille
// dots and half blocks in a terminal, PNG) back into pixels and characters,
// written from the formats' definitions.
#pragma once

#ifndef _WIN32
#include <termios.h>
#endif

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/view.h"
#include "tests/support/png_picture.h"

namespace view_test {

using platform::rgb;
using platform::screen_image;

// Four colours that differ in every channel, and the 640-pixel mode's two.
constexpr std::array<rgb, 4> four_colors{
    {{0, 0, 0}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0xFF}}};
constexpr std::array<rgb, 4> two_colors{{{0, 0, 0}, {0xFF, 0xFF, 0xFF}, {0, 0, 0}, {0, 0, 0}}};

// A screen whose pixel (x, y) is index(x, y).
screen_image make_screen(int width, int height, const std::function<int(int, int)>& index);

// A screen drawn as text, one string a row: '.' is index 0, '1'..'3' the
// others ('#' is 1). Width 320 or less gives square pixels.
screen_image screen_from_art(const std::vector<std::string>& rows);

// Indices as text in the same characters, one row a line.
std::string art(const std::vector<uint8_t>& index, int width, int height);

// A test screen for the full-size modes: a one-pixel frame round the edge in
// the highest colour, vertical stripes of every colour, and a one-pixel
// diagonal.
screen_image busy_screen(int width);
// The busy screen of the current graphics mode written into video memory.
void paint_busy_screen(int16_t mode);

// Plain references for a screen resampled to width x height, for checking
// resample_max and the pictures the views show.
// Enlarged: each target pixel is the screen pixel under its centre.
std::vector<uint8_t> enlarged_reference(const screen_image& s, int width, int height);
// Shrunk: each target pixel is the highest index of the screen pixels it
// stands for. Along an axis of S screen pixels shrunk to T, target pixel t
// stands for the pixels from t S / T up to (t + 1) S / T, so that each
// screen pixel counts once; along an axis that is enlarged (the height of
// the 640-pixel screen in a window), for the pixel under its centre.
std::vector<uint8_t> shrunk_reference(const screen_image& s, int width, int height);

using support::same_color;

// ------------------------------------------------------------------- sixel

struct sixel_image {
    bool complete = false;      // introducer, data and terminator found
    int width = 0, height = 0;  // raster attributes
    int aspect_numerator = 0, aspect_denominator = 0;
    int background_mode = -1;          // the second introducer parameter
    std::array<rgb, 256> registers{};  // defined colours, 0..255 scale
    std::vector<int> pixel;            // register painted last, -1 for none
    std::vector<int> paints;           // how often each pixel was painted
    int outside = 0;                   // bits painted outside the raster
};
sixel_image decode_sixel(std::string_view stream);

// ------------------------------------------------------------------- kitty

struct kitty_command {
    std::string keys;     // the control data, e.g. "a=T,f=100,m=1"
    std::string payload;  // base64 text
};
std::vector<kitty_command> kitty_commands(std::string_view stream);

using support::decode_png;
using support::png_picture;
std::string decode_base64(std::string_view text);

// The image the stream transmits: the payloads from the command with a=T to
// the one with m=0, decoded. Empty (ok false) when there is none.
png_picture decode_kitty(std::string_view stream);

// ------------------------------------------------------- multiplexers

// What tmux passes on to the terminal outside of what a program wrote: the
// body after "tmux;" of each DCS string that starts with it, each ESC ESC in
// it read as one ESC, the string ended by an ESC \ whose ESC is not doubled;
// the rest (what tmux draws in its own screen) left out.
std::string passed_on_by_tmux(std::string_view stream);
// What GNU screen passes on: the body of each DCS string as screen reads it
// (ESC \ ends the string, ESC ESC is one ESC, an ESC and any other byte are
// both kept), one after the other. A string whose body grows past 767 bytes
// is not passed on (screen shows the rest as text); too_long counts them.
std::string passed_on_by_screen(std::string_view stream, int* too_long = nullptr);

// ------------------------------------------------------- terminal screen

// A small terminal: cursor positioning and moves, saving and restoring the
// cursor, erasing the screen or a line, line feeds (that may scroll at the last
// row), SGR colours (24-bit and 256-colour) and printable UTF-8 characters;
// enough to read back what the text view writes, or what tmux captures.
struct terminal_cell {
    std::string text = " ";
    int fg = -1;  // 0xRRGGBB, -1 the default
    int bg = -1;
};
struct terminal_screen {
    int columns = 0, rows = 0;
    std::vector<terminal_cell> cells;
    int cursor_row = 0, cursor_column = 0;
    int scrolled = 0;  // lines moved out of view at the top
    const terminal_cell& at(int column, int row) const {
        return cells[static_cast<size_t>(row) * columns + column];
    }
};
// A line feed at the last row moves the lines up only when scrolls is true
// (a captured pane's last line ends with one).
terminal_screen run_terminal(std::string_view stream, int columns, int rows, bool scrolls = false);

// The dots of a Braille pattern (U+2800 to U+28FF) as Unicode numbers them:
// dot k is lit when bit k - 1 of the pattern's offset from U+2800 is;
// dots 1, 2, 3 and 7 run down the left column, 4, 5, 6 and 8 down the
// right. -1 for any other text.
int braille_pattern(const std::string& text);
// Whether dot (x, y) of a pattern is lit, x 0 or 1 from the left, y 0 to 3
// from the top.
bool braille_dot(int pattern, int x, int y);

// What a text view's picture shows in columns x rows cells from (left,
// top): the dots of its Braille cells (2 x 4 a cell), each the cell's
// foreground colour or -1 when unlit (a blank cell is unlit), and which
// cells hold other characters.
struct dot_picture {
    int width = 0, height = 0;  // in dots
    std::vector<int> color;     // width * height, 0xRRGGBB or -1
    std::vector<bool> in_text;  // width * height: the dot's cell holds a character
    int at(int x, int y) const { return color[static_cast<size_t>(y) * width + x]; }
    bool text_at(int x, int y) const { return in_text[static_cast<size_t>(y) * width + x]; }
};
dot_picture read_dots(const terminal_screen& t, int left, int top, int columns, int rows);

// The characters of a row of cells, Braille patterns and half blocks read
// as blanks.
std::string row_text(const terminal_screen& t, int row);

// How the dots of a picture width x height dots large (its first columns
// and rows of dots) cover the screen: a pixel (x, y) lies on the dots from
// floor(x T / S) to ceil((x + 1) T / S) across, for T dots and S pixels,
// and likewise down.
struct dot_cover {
    int uncovered = 0;   // lit pixels on which no dot is lit, nor any cell of text
    int under_text = 0;  // lit pixels on which no dot is lit, but a cell of text
    int stray = 0;       // lit dots on which no lit pixel lies
};
// Pixels for which skip(x, y) is true are not counted.
dot_cover cover_of(const screen_image& screen, const dot_picture& dots, int width, int height,
                   const std::function<bool(int, int)>& skip = {});

// The colour of entry n of the xterm 256-colour palette, 16..255.
rgb xterm_color(int n);
int packed(rgb c);

// Programs and pseudo-terminals, on the POSIX host.
#ifndef _WIN32

// ------------------------------------------------------------ programs

// The path of an installed program (/usr/bin, /usr/local/bin, /bin), or ""
// when it is not installed.
std::string find_program(const char* name);

// What fd gives until a line feed has come, fd ends or deadline passes.
std::string read_line_before(int fd, std::chrono::steady_clock::time_point deadline);

// Runs argv (argv[0] a path) with these NAME=value entries added to the
// environment and standard input from /dev/null, for at most 10 seconds
// (then it is killed); its standard output goes to out when given. True
// when it ended with status 0.
bool run_tool(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
              std::string* out = nullptr);

// ----------------------------------------------------- pseudo-terminal

struct pty_size {
    int columns, rows, pixel_width, pixel_height;
};

struct pty_result {
    std::string output;        // everything written to the terminal
    int status = -1;           // exit status, or 128 + signal
    bool timed_out = false;    // killed at the time limit
    struct termios before {};  // the terminal's modes before the child ran
    struct termios after {};   // ... and after it ended
    bool modes_read = false;
};

// What to do to the terminal: type keys, and resize it when columns is not 0.
struct pty_action {
    std::string keys;
    pty_size resize{0, 0, 0, 0};
    pty_action() = default;
    pty_action(std::string k) : keys(std::move(k)) {}
};

// Runs child in a new process whose controlling terminal, standard input
// and standard output are a new pseudo-terminal of the given size (standard
// error stays the test's). Whenever output arrives, and now and then
// besides, respond is given everything written so far and says what to do
// (often nothing). Ends when the child has ended, or at the time limit,
// when the child is killed.
using pty_responder = std::function<pty_action(const std::string&)>;
pty_result run_in_terminal(const std::function<int()>& child, pty_size size,
                           const pty_responder& respond, double time_limit_seconds = 10.0);

#endif

}  // namespace view_test
