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

// Putting the terminal back: colours, the screen cleared (a terminal that
// ignores the alternate screen would keep the picture), cursor, the normal
// screen. A signal may cut a picture off in the middle of a string (a sixel
// image, a kitty command), which would swallow what follows; the string
// terminator first ends it (and is ignored where no string is open).
inline constexpr char restore_normal[] = "\x1b\\\x1b[0m\x1b[2J\x1b[H\x1b[?25h\x1b[?1049l";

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
