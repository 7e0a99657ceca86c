// Numbers, cursor moves, colours and characters written into the bytes a
// terminal reads.
#pragma once

#include <cstdint>
#include <string>

#include "platform/text_bytes.h"
#include "platform/view.h"

namespace views {

using platform::append_number;
using platform::append_utf8;

// Moves the cursor to row and column, counted from 1 (CSI row ; column H).
void append_cursor_position(std::string& out, int64_t row, int64_t column);

// The SGR parameters of a foreground (38) or background (48) colour, without
// CSI and m: 24-bit, or when truecolor is false the nearest entry of the
// 256-colour palette.
void append_color(std::string& out, bool foreground, platform::rgb c, bool truecolor);

// The nearest colour of the xterm 256-colour palette (its 6x6x6 cube and
// grey ramp, entries 16 to 255).
int xterm256_index(platform::rgb c);

}  // namespace views
