// The display list: beside video memory, the PC keeps what was drawn on the
// graphics screen, in drawing order, so that the screen can be written as
// vectors (an SVG or PDF snapshot) that are the very picture video memory
// holds.
//
// The driver's line drawers report every line they draw or erase (its ends
// as they were given and the first and last pixel it set on the screen),
// the teletype every glyph (its cell and code page 437 code). A mode set
// empties the list; the teletype's scrolling moves it up with video
// memory, one text row (8 pixel rows) at a time, and drops what has left
// the top. Replaying the list in order through the drawers and the font
// onto an empty screen, each item lifted as far as the screen has scrolled
// since it was drawn, gives video memory byte for byte.
//
// The list is kept only when a picture made from it is asked for
// (KURVO_SNAPSHOT ending in .svg or .pdf); otherwise nothing is recorded
// and the drawers and the teletype pay one test of a flag.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

enum class drawn_kind : uint8_t {
    line,   // a drawer set the pixels of a line
    erase,  // an eraser cleared them
    glyph,  // the teletype drew a character's glyph, replacing its cell
};

// A line in device coordinates, from (x1, y1) to (x2, y2).
struct device_line {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const device_line&) const = default;
};

struct drawn_item {
    drawn_kind kind = drawn_kind::line;
    // The pixel value written: a line's pen (the colour of the 2-bit
    // drawers, 1 for the 1-bit ones, which light pixels whatever the
    // colour), a glyph's colour (the mode's highest).
    uint8_t colour = 0;
    uint8_t code = 0;             // a glyph's code page 437 code
    int16_t row = 0, column = 0;  // a glyph's cell, when it was drawn
    device_line given;            // a line's ends as the drawer was given them
    device_line drawn;            // its first and last pixel on the screen, the
                                  // first at the (x1, y1) end of given
    uint32_t scrolls_before = 0;  // the list's scroll count when it was drawn
    bool operator==(const drawn_item&) const = default;
};

struct display_list {
    std::vector<drawn_item> items;
    // Text rows the screen has scrolled since the mode was set (modulo
    // 2^32: only differences of at most 25 are ever taken).
    uint32_t scrolls = 0;

    // How many pixel rows an item has moved up since it was drawn: its
    // rows from this one on are on the screen, shown that much higher.
    int lifted(const drawn_item& item) const {
        return 8 * static_cast<int>(scrolls - item.scrolls_before);
    }
};

// Whether the PC keeps a display list: a picture made from it is asked for.
bool display_list_kept();

// A drawer's report: a line drawn or erased with pen colour, given as the
// drawer was given it, of which the pixels from drawn.x1, drawn.y1 to
// drawn.x2, drawn.y2 lay on the screen. Only reported when some did.
void report_line(drawn_kind kind, uint8_t colour, device_line given, device_line drawn);

namespace testing {

// Keeps a display list from now on (or stops keeping it; what it holds
// stays until the next mode set), as a vector snapshot setting does.
void keep_display_list(bool keep);
// The list as it is now, and as the snapshot keeps it (the screen at the
// last key wait in graphics mode, before the key's echo).
const display_list& current_display_list();
const display_list& snapshot_display_list();
// The teletype's drawing of a glyph's pixels in the current graphics mode,
// replacing the cell's; nothing else of the machine changes.
void draw_glyph_pixels(uint8_t code, int row, int column);

}  // namespace testing

}  // namespace platform
