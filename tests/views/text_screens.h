// Screens with text for the text view's tests: text written by the
// platform's console, the picture laid out in a terminal of cells twice as
// tall as wide, and where a run of text is to stand there.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "host/process.h"
#include "platform/pc.h"
#include "views/text_view.h"
#include "tests/views/test_support.h"

namespace view_test {

using views::cell_pixels;
using views::symbol_cell;
using views::text_symbols;
using views::text_view_layout;

// Text the console writes at a cell.
struct text_at {
    int row, column;
    std::string text;
};

// The texts written by the console, each from its cell, in order.
inline void write_texts(const std::vector<text_at>& texts) {
    for (const text_at& t : texts) {
        platform::set_cursor_position(0, static_cast<int16_t>(t.row),
                                      static_cast<int16_t>(t.column));
        platform::console_write(t.text);
    }
}

// The screen of a graphics mode after the console wrote the texts and
// draw (if given) drew over it, as the platform decodes it.
inline screen_image drawn_screen(int16_t mode, const std::vector<text_at>& texts,
                                 const std::function<void()>& draw = {}) {
    host::testing::reset();
    platform::testing::reset();
    platform::set_video_mode(mode);
    write_texts(texts);
    if (draw) draw();
    screen_image s = platform::current_screen();
    host::testing::reset();
    platform::testing::reset();
    return s;
}

// The picture in a terminal of columns x rows cells twice as tall as wide:
// square dots, the 16:10 screen as large as fits, centred.
inline text_view_layout layout_in(int columns, int rows, text_symbols symbols) {
    const cell_pixels cell = symbol_cell(symbols);
    const int across = columns * cell.across, down = rows * cell.down;
    const int width = std::min(across, down * 16 / 10), height = std::min(down, across * 10 / 16);
    const int used_columns = (width + cell.across - 1) / cell.across;
    const int used_rows = (height + cell.down - 1) / cell.down;
    return {{width, height}, (columns - used_columns) / 2, (rows - used_rows) / 2, columns, rows};
}

struct shown_view {
    terminal_screen terminal;
    dot_picture dots;
};

inline shown_view show(const screen_image& s, const text_view_layout& at,
                       text_symbols symbols = text_symbols::braille, bool truecolor = true) {
    const std::string stream = encode_text_view(s, at, symbols, truecolor);
    shown_view v{run_terminal(stream, at.columns, at.rows), {}};
    v.dots =
        read_dots(v.terminal, at.left, at.top, (at.dots.width + 1) / 2, (at.dots.height + 3) / 4);
    return v;
}

// Where a run of n cells from (row, column) of the screen stands in the
// terminal: the terminal row that holds the middle of the screen row, and
// the column, a real number, under the middle of the run.
struct run_place {
    int row;
    double middle;
};

inline run_place place_of(const screen_image& s, const text_view_layout& at, text_symbols symbols,
                          int row, int column, int n) {
    const cell_pixels cell = symbol_cell(symbols);
    const double x = 8.0 * column + 4.0 * n, y = 8.0 * row + 4.0;
    return {at.top + static_cast<int>(std::floor(y * at.dots.height / s.height / cell.down)),
            at.left + x * at.dots.width / s.width / cell.across};
}

// The pixels of the text cells given, for leaving them out of the dots.
inline std::function<bool(int, int)> in_cells(std::vector<text_at> texts) {
    return [texts](int x, int y) {
        for (const text_at& t : texts)
            if (y / 8 == t.row && x / 8 >= t.column &&
                x / 8 < t.column + static_cast<int>(t.text.size()))
                return true;
        return false;
    };
}

}  // namespace view_test
