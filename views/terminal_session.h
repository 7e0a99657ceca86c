// Showing the screen in the terminal the program runs in.
//
// Three kinds of picture: a kitty graphics image, a sixel image, or Unicode
// upper half blocks in colour. The encoders below turn palette indices into
// the bytes the terminal reads; the terminal views (terminal_view) put the
// terminal into the alternate screen and raw mode, draw at every key wait,
// read the key there, and put the terminal back on every way out.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/view.h"

namespace views {

// A picture of palette indices, row by row from the top.
struct index_picture {
    std::span<const uint8_t> index;  // width * height entries, each 0..3
    int width;
    int height;
};

// A sixel image: colour register i holds palette entry i, every pixel is
// painted by exactly one register, and the raster attributes give the size
// with square pixels.
std::string encode_sixel(const index_picture& picture, const std::array<platform::rgb, 4>& palette,
                         int colors);

// A kitty graphics image placed at the cursor without moving it: an indexed
// PNG (one entry per palette colour) sent in base64 chunks of at most 4096
// bytes, with the terminal's answers suppressed. Preceded by the removal of
// earlier images.
std::string encode_kitty(const index_picture& picture, const std::array<platform::rgb, 4>& palette,
                         int colors);

// Upper half blocks, two picture rows a character cell: the top pixel is the
// foreground, the bottom pixel the background (palette entry 0 below an odd
// last row). Each text row starts with a cursor position at column
// left + 1, rows from top + 1 (left and top count from 0); colours are 24-bit
// or, when truecolor is false, the nearest of the 256-colour palette.
std::string encode_blocks(const index_picture& picture, const std::array<platform::rgb, 4>& palette,
                          bool truecolor, int left, int top);

// The nearest colour of the xterm 256-colour palette (its 6x6x6 cube and
// grey ramp, entries 16 to 255).
int xterm256_index(platform::rgb c);

// What a terminal answered to the queries sent when a terminal view opens:
// the kitty graphics query, the text area size in pixels (CSI 14 t) and the
// primary device attributes (CSI c), which every terminal answers and which
// therefore come last.
struct terminal_answers {
    bool kitty = false;       // the graphics query was answered OK
    bool attributes = false;  // the primary device attributes arrived
    bool sixel = false;       // ... and name attribute 4
    int pixel_width = 0;      // text area in pixels, 0 when unknown
    int pixel_height = 0;
};
terminal_answers parse_terminal_answers(std::string_view bytes);

// Which picture a terminal view draws; best asks the terminal at open.
enum class terminal_graphics { best, kitty, sixel, blocks };

// The terminal view of that kind.
const platform::view* terminal_view(terminal_graphics kind);

}  // namespace views
