// The text view's picture: text as characters, the rest in symbols.
#include "views/text_view.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/font.h"
#include "views/terminal_text.h"

namespace views {

using platform::screen_image;

namespace {

// A character cell of the screen is 8 x 8 pixels in every mode.
constexpr int glyph_size = 8;

// A run of text is centred inside the picture, so it reaches past the
// picture's side by at most half its length: half the widest text row.
constexpr int text_overhang = 40;

// One terminal cell as the view writes it: a character, or nothing.
struct written_cell {
    char32_t character = 0;  // 0: not written
    uint8_t fg = 0, bg = 0;  // palette indices
    bool blank = false;      // only the background shows
};

// The terminal cells the view may write: the picture's rows, and its
// columns widened by the text's overhang within the terminal.
struct cell_grid {
    int left, top, columns, rows;
    std::vector<written_cell> cells;

    bool holds(int column, int row) const {
        return column >= left && column < left + columns && row >= top && row < top + rows;
    }
    written_cell& at(int column, int row) {
        return cells[static_cast<size_t>(row - top) * static_cast<size_t>(columns) +
                     static_cast<size_t>(column - left)];
    }
};

bool is_blank(uint8_t code) {
    const platform::glyph_rows& rows = platform::glyph(code);
    return std::all_of(rows.begin(), rows.end(), [](uint8_t r) { return r == 0; });
}

// Whether the cell still reads as the character code the console drew in
// it: every pixel of its glyph in colour lit, and at most
// stray_pixels_allowed other pixels lit (in any colour). A curve that
// crosses the cell lights about one row or column of it, a marker's corner
// a few pixels: the character still reads. A blank glyph reads only on a
// cell with nothing lit, so that a curve through the space in a label stays
// in the picture.
constexpr int stray_pixels_allowed = glyph_size;
static_assert(stray_pixels_allowed * 8 == glyph_size * glyph_size, "an eighth of the cell");

bool shows_glyph(const screen_image& s, int row, int column, uint8_t code, uint8_t lit) {
    const platform::glyph_rows& rows = platform::glyph(code);
    const int allowed = is_blank(code) ? 0 : stray_pixels_allowed;
    int stray = 0;
    for (int y = 0; y < glyph_size; ++y) {
        const uint8_t* p = s.index.data() + static_cast<size_t>(row * glyph_size + y) * s.width +
                           column * glyph_size;
        for (int x = 0; x < glyph_size; ++x) {
            if ((rows[static_cast<size_t>(y)] >> (7 - x)) & 1) {
                if (p[x] != lit) return false;
            } else if (p[x] != 0 && ++stray > allowed) {
                return false;
            }
        }
    }
    return true;
}

int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Places the runs of text of the screen in the grid, in reading order, and
// takes the pixels of each run placed out of pixels.
void place_text(const screen_image& s, const text_view_layout& at, cell_pixels cell,
                cell_grid& grid, std::vector<uint8_t>& pixels) {
    const int text_columns = s.width / glyph_size, text_rows = s.height / glyph_size;
    if (s.width % glyph_size != 0 || s.height % glyph_size != 0 ||
        s.characters.size() != static_cast<size_t>(text_columns) * text_rows)
        return;
    const uint8_t lit = static_cast<uint8_t>(std::clamp(s.colors - 1, 1, 3));
    std::vector<int> shown(static_cast<size_t>(text_columns));  // the code shown, or -1

    // A run of n characters from cell first: centred on the middle of its
    // cells, [8 first, 8 last) in pixels, which is at
    // 4 (first + last) dots.width / width dots, or that over across terminal
    // columns; rounded to the nearest start.
    auto place_run = [&](int row, int first, int last) {
        const int n = std::min(last - first, grid.columns);
        const int64_t unit = int64_t{s.width} * cell.across;
        const int64_t start = floor_div(
            int64_t{8} * (first + last) * at.dots.width - int64_t{n - 1} * unit, 2 * unit);
        const int column = static_cast<int>(
            std::clamp<int64_t>(at.left + start, grid.left, grid.left + grid.columns - n));
        const int grid_row =
            at.top + (row * glyph_size + glyph_size / 2) * at.dots.height / (s.height * cell.down);
        if (!grid.holds(column, grid_row)) return;
        // Text placed before keeps its place, with a blank cell beside it.
        for (int c = std::max(grid.left, column - 1);
             c <= std::min(grid.left + grid.columns - 1, column + n); ++c)
            if (grid.at(c, grid_row).character != 0) return;
        for (int i = 0; i < n; ++i) {
            const auto code = static_cast<uint8_t>(shown[static_cast<size_t>(first + i)]);
            const bool blank = is_blank(code);
            grid.at(column + i, grid_row) = {blank ? U' ' : platform::cp437_character(code), lit, 0,
                                             blank};
            for (int y = 0; y < glyph_size; ++y)
                std::fill_n(pixels.data() + static_cast<size_t>(row * glyph_size + y) * s.width +
                                (first + i) * glyph_size,
                            glyph_size, uint8_t{0});
        }
    };

    for (int row = 0; row < text_rows; ++row) {
        for (int column = 0; column < text_columns; ++column) {
            const int16_t code = s.characters[static_cast<size_t>(row * text_columns + column)];
            const bool showing = code >= 0 && code <= 255 &&
                                 shows_glyph(s, row, column, static_cast<uint8_t>(code), lit);
            shown[static_cast<size_t>(column)] = showing ? code : -1;
        }
        // A run goes on through blank characters; it starts and ends with
        // a character that is not blank.
        for (int first = 0; first < text_columns;) {
            const int code = shown[static_cast<size_t>(first)];
            if (code < 0 || is_blank(static_cast<uint8_t>(code))) {
                ++first;
                continue;
            }
            int last = first + 1;
            for (int c = first + 1; c < text_columns && shown[static_cast<size_t>(c)] >= 0; ++c)
                if (!is_blank(static_cast<uint8_t>(shown[static_cast<size_t>(c)]))) last = c + 1;
            place_run(row, first, last);
            first = last;
        }
    }
}

// The dots of each Braille cell and the bit that stands for it, by row and
// column of the cell (dots 1-2-3-7 down the left, 4-5-6-8 down the right).
constexpr uint8_t braille_bit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

// How many of a Braille cell's dots are lit in each colour.
using dot_counts = std::array<uint8_t, 4>;

// The symbol of the cell whose top left dot is (x, y): a Braille pattern in
// the colour most of its lit dots have (the higher index on a tie), with
// its dots of each colour counted, or an upper half block.
written_cell symbol(const std::vector<uint8_t>& dots, size2 size, int x, int y,
                    text_symbols symbols, dot_counts& count) {
    auto dot = [&](int dx, int dy) -> uint8_t {
        if (dx >= size.width || dy >= size.height) return 0;
        return dots[static_cast<size_t>(dy) * static_cast<size_t>(size.width) +
                    static_cast<size_t>(dx)] &
               3;
    };
    if (symbols == text_symbols::half_blocks) return {U'\u2580', dot(x, y), dot(x, y + 1), false};
    count = {};
    unsigned bits = 0;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 2; ++i)
            if (const uint8_t v = dot(x + i, y + j); v != 0) {
                bits |= braille_bit[j][i];
                ++count[v];
            }
    if (bits == 0) return {U' ', 0, 0, true};
    uint8_t fg = 1;
    for (uint8_t v = 2; v < 4; ++v)
        if (count[v] >= count[fg]) fg = v;
    return {static_cast<char32_t>(0x2800 + bits), fg, 0, false};
}

bool is_braille(const written_cell& c) { return c.character > 0x2800 && c.character <= 0x28FF; }

// A Braille cell shows one colour, the one most of its dots have; a thin
// line that crosses cells mostly of another colour (the fit line through a
// row of markers) would vanish from all of them. So, cell by cell in
// reading order, a cell shows a colour it holds fewer dots of (two at least:
// a single dot is a crossing, no line) where none of the eight cells around
// it shows that colour and one of them shows the cell's own majority
// colour: the line takes every other cell where it would vanish, and
// neither colour goes from the neighbourhood.
void keep_thin_lines(cell_grid& grid, const std::vector<dot_counts>& counts, int left, int top,
                     int columns, int rows) {
    auto shown_around = [&](int column, int row, uint8_t color) {
        for (int r = std::max(top, row - 1); r <= std::min(top + rows - 1, row + 1); ++r)
            for (int c = std::max(left, column - 1); c <= std::min(left + columns - 1, column + 1);
                 ++c) {
                if ((r == row && c == column) || !grid.holds(c, r)) continue;
                const written_cell& n = grid.at(c, r);
                if (is_braille(n) && n.fg == color) return true;
            }
        return false;
    };
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const int c = left + column, r = top + row;
            if (!grid.holds(c, r) || !is_braille(grid.at(c, r))) continue;
            written_cell& cell = grid.at(c, r);
            const dot_counts& count =
                counts[static_cast<size_t>(row) * static_cast<size_t>(columns) +
                       static_cast<size_t>(column)];
            uint8_t thin = 0;
            for (uint8_t v = 1; v < 4; ++v)
                if (v != cell.fg && count[v] >= 2 && (thin == 0 || count[v] >= count[thin]) &&
                    !shown_around(c, r, v))
                    thin = v;
            if (thin != 0 && shown_around(c, r, cell.fg)) cell.fg = thin;
        }
}

// Each row's written cells, with a cursor position wherever a row or a
// stretch of them starts and colours only where they change. In lines, each
// row starts at the start of its line, and cells not written before the
// last written one are blanks in the terminal's own colours.
std::string write_grid(const cell_grid& grid, const std::array<platform::rgb, 4>& palette,
                       bool truecolor, bool in_lines) {
    std::string out;
    for (int row = 0; row < grid.rows; ++row) {
        int fg = -1, bg = -1;                   // the colours in force; none yet in this row
        bool placed = false;                    // the cursor stands where the next cell goes
        int blanks = in_lines ? grid.left : 0;  // to write before the next cell
        if (in_lines) out += '\r';
        for (int column = 0; column < grid.columns; ++column) {
            const written_cell& c =
                grid.cells[static_cast<size_t>(row) * static_cast<size_t>(grid.columns) +
                           static_cast<size_t>(column)];
            if (c.character == 0) {
                placed = false;
                ++blanks;
                continue;
            }
            if (in_lines && blanks > 0) {
                if (fg != -1 || bg != -1) out += "\x1b[0m";
                fg = bg = -1;
                out.append(static_cast<size_t>(blanks), ' ');
                blanks = 0;
            } else if (!placed && !in_lines) {
                append_cursor_position(out, int64_t{grid.top} + row + 1,
                                       int64_t{grid.left} + column + 1);
                placed = true;
            }
            const bool new_fg = !c.blank && c.fg != fg;
            const bool new_bg = c.bg != bg;
            if (new_fg || new_bg) {
                out += "\x1b[";
                if (new_fg) append_color(out, true, palette[c.fg & 3u], truecolor);
                if (new_fg && new_bg) out += ';';
                if (new_bg) append_color(out, false, palette[c.bg & 3u], truecolor);
                out += 'm';
                if (new_fg) fg = c.fg;
                bg = c.bg;
            }
            append_utf8(out, c.character);
        }
        if (fg != -1 || bg != -1) out += "\x1b[0m";
        if (in_lines) out += "\r\n";
    }
    return out;
}

}  // namespace

std::string encode_text_view(const screen_image& screen, const text_view_layout& at,
                             text_symbols symbols, bool truecolor) {
    if (!screen_is_whole(screen) || at.dots.width <= 0 || at.dots.height <= 0 || at.columns <= 0 ||
        at.rows <= 0 || at.left < 0 || at.top < 0)
        return {};
    const cell_pixels cell = symbol_cell(symbols);
    const int picture_columns = (at.dots.width + cell.across - 1) / cell.across;
    const int picture_rows = (at.dots.height + cell.down - 1) / cell.down;
    cell_grid grid;
    grid.left = std::max(0, at.left - text_overhang);
    grid.top = at.top;
    grid.columns = std::min(at.columns, at.left + picture_columns + text_overhang) - grid.left;
    grid.rows = std::min(picture_rows, at.rows - at.top);
    if (grid.columns <= 0 || grid.rows <= 0) return {};
    grid.cells.assign(static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows), {});

    screen_image rest = screen;
    rest.index.resize(static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height));
    place_text(screen, at, cell, grid, rest.index);
    const std::vector<uint8_t> dots = resample_max(rest, at.dots.width, at.dots.height);
    std::vector<dot_counts> counts(static_cast<size_t>(picture_columns) *
                                   static_cast<size_t>(picture_rows));
    for (int row = 0; row < picture_rows; ++row)
        for (int column = 0; column < picture_columns; ++column) {
            const int c = at.left + column, r = at.top + row;
            if (!grid.holds(c, r) || grid.at(c, r).character != 0) continue;
            grid.at(c, r) = symbol(dots, at.dots, column * cell.across, row * cell.down, symbols,
                                   counts[static_cast<size_t>(row) * picture_columns + column]);
        }
    if (symbols == text_symbols::braille && screen.colors > 2)
        keep_thin_lines(grid, counts, at.left, at.top, picture_columns, picture_rows);
    return write_grid(grid, screen.palette, truecolor, at.in_lines);
}

}  // namespace views
