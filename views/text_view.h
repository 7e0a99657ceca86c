// The text view's picture: the screen's text as characters, the rest of
// the picture in symbols of character cells.
//
// A cell of the screen still shows the character the console drew in it
// when its pixels are that glyph in the highest colour on colour 0. Such
// cells, taken as runs along a text row (a number, a label, the title:
// what the console wrote in one go, spaces inside a run kept), go to the
// terminal as their characters: a run's characters stay together, centred
// on the terminal cell nearest the middle of the run, on the terminal row
// that holds the middle of the screen row. A run that would touch or
// overlap text placed before it (placing goes row by row from the top, each
// row from the left) is not shown as text; its pixels stay in the picture.
// The picture without the text shown is resampled to the dots of the
// terminal cells (resample_max, so every lit pixel lands in a lit dot) and
// drawn as Braille patterns, 2 x 4 dots a cell in one colour (the one most
// of its dots have, but where that would take a colour from every cell
// around, a thin line through markers, a cell shows the colour it would
// lose), or as upper half blocks, 1 x 2 dots a cell in two colours.
#pragma once

#include <string>
#include <string_view>

#include "platform/view.h"
#include "views/fitting.h"

namespace views {

enum class text_symbols {
    braille,      // U+2800 to U+28FF: 2 x 4 dots, the foreground colour on colour 0
    half_blocks,  // U+2580: the upper dot in the foreground, the lower in the background
};

constexpr cell_pixels symbol_cell(text_symbols symbols) {
    return symbols == text_symbols::braille ? cell_pixels{2, 4} : cell_pixels{1, 2};
}

// Whether the terminal TERM names has the Braille patterns: the Linux
// console's fonts have none.
constexpr bool braille_shown_by(std::string_view term) { return term != "linux"; }

// Where the text view's picture goes in the terminal.
struct text_view_layout {
    size2 dots;         // the picture in dots
    int left, top;      // the terminal cell at its top left, counted from 0
    int columns, rows;  // the terminal's size in cells: text may reach past the picture
    // Written in lines from the cursor, each row from the start of its line
    // and ended with a line end (the cells before the first written one as
    // blanks), instead of with a cursor position for each row: a picture in
    // the text that scrolls, where top is 0 and rows bounds its height.
    bool in_lines = false;
};

// The bytes that draw the screen: each row of terminal cells starts with a
// cursor position (in lines: a carriage return) and ends with the colours
// reset (in lines: and a line end); every cell of the
// picture is written, and the cells of text outside it. The text is in the
// screen's highest colour on colour 0; colours are 24-bit or, when
// truecolor is false, the nearest of the 256-colour palette. Empty when
// the screen is not whole or nothing fits. A screen whose characters are
// not one for each 8x8 cell is taken as a picture without text.
std::string encode_text_view(const platform::screen_image& screen, const text_view_layout& at,
                             text_symbols symbols, bool truecolor);

}  // namespace views
