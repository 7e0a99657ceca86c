// What the terminal is asked when a terminal view opens, and reading its
// answers.
//
// The queries go out together, the primary device attributes last: every
// terminal answers that one, so its answer ends the wait for the others.
// An answer may also arrive late, during a key wait; it is not a key.
#pragma once

#include <cstddef>
#include <string_view>

namespace views {

// The kitty graphics query: a one-pixel image checked but not stored
// (a=q), answered "OK" by terminals that show kitty images.
constexpr std::string_view kitty_graphics_query = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
// The largest sixel image the terminal shows (XTSMGRAPHICS, CSI ? 2 ; 1 S:
// sixel geometry, read), answered CSI ? 2 ; 0 ; width ; height S. xterm
// shows nothing at all of a larger one.
constexpr std::string_view sixel_size_query = "\x1b[?2;1S";
// The text area's size in pixels (CSI 14 t), answered CSI 4 ; height ;
// width t.
constexpr std::string_view text_area_pixels_query = "\x1b[14t";
// The primary device attributes (CSI c), answered CSI ? class ; features c.
constexpr std::string_view device_attributes_query = "\x1b[c";

// What the answers said.
struct terminal_answers {
    bool kitty = false;       // the graphics query was answered OK
    bool attributes = false;  // the primary device attributes arrived
    bool sixel = false;       // ... and name feature 4, sixel graphics
    int pixel_width = 0;      // text area in pixels, 0 when unknown
    int pixel_height = 0;
    int sixel_width = 0;  // the largest sixel image, 0 when unknown
    int sixel_height = 0;
};

// Reads the answers in bytes, skipping anything else (keys typed in the
// meantime); an answer cut off at the end counts only for what it has said.
terminal_answers parse_terminal_answers(std::string_view bytes);

// The length of the answer at the start of bytes, 0 when they start with
// anything else (a key, or a key's own escape sequence).
std::size_t terminal_answer_length(std::string_view bytes);

}  // namespace views
