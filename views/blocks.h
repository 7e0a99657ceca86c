// The blocks protocol's picture: Unicode upper half blocks in colour, which
// every terminal with UTF-8 can show.
#pragma once

#include <array>
#include <string>

#include "platform/view.h"
#include "views/index_picture.h"

namespace views {

// Upper half blocks, two picture rows a character cell: the top pixel is the
// foreground, the bottom pixel the background (palette entry 0 below an odd
// last row). Each text row starts with a cursor position at column
// left + 1, rows from top + 1 (left and top count from 0); colours are 24-bit
// or, when truecolor is false, the nearest of the 256-colour palette. Empty
// when the picture is not whole.
std::string encode_blocks(const index_picture& picture, const std::array<platform::rgb, 4>& palette,
                          bool truecolor, int left, int top);

// The nearest colour of the xterm 256-colour palette (its 6x6x6 cube and
// grey ramp, entries 16 to 255).
int xterm256_index(platform::rgb c);

}  // namespace views
