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
// screen.
inline constexpr char restore_normal[] = "\x1b[0m\x1b[2J\x1b[H\x1b[?25h\x1b[?1049l";
// The same where the screen is not to be cleared (GNU screen without an
// alternate screen keeps what ESC [ 2 J clears in its history): after the
// rows have been blanked one by one, each with erase_row_and_go_down from
// the top left.
inline constexpr char restore_in_place[] = "\x1b[0m\x1b[H\x1b[?25h\x1b[?1049l";
inline constexpr char erase_row_and_go_down[] = "\x1b[2K\x1b[B";
// A signal may cut a picture off in the middle of a string (a sixel image,
// a kitty command), which would swallow what follows: the string
// terminator ends it. It is sent only then, as terminals that see one with
// no string open may log it as an error.
inline constexpr char string_terminator[] = "\x1b\\";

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
