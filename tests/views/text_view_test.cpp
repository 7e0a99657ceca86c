// The text view's picture: its stream run through a small terminal, read
// back as characters and dots, on screens drawn by the platform's console.
#include "views/text_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "views/terminal_text.h"
#include "tests/support/frame_picture.h"
#include "tests/views/picture_cases.h"
#include "tests/views/test_support.h"
#include "tests/views/text_screens.h"

namespace {

using namespace views;
using namespace view_test;

// ------------------------------------------------------------------ text

struct size_case {
    int columns, rows;
};
constexpr size_case terminal_sizes[] = {{80, 24}, {160, 50}, {100, 30}, {57, 19}};

TEST(text_view, each_run_of_text_is_shown_together_where_it_stands) {
    for (const int16_t mode : {int16_t{4}, int16_t{6}}) {
        const int last = support::text_columns(mode) - 1;
        const std::vector<text_at> texts = {
            {0, 8, "Squares of x"},  // a title, with its blanks
            {10, 5, "0.25"},
            {23, 0, "-1.0"},                   // at the left edge
            {23, last - 1, "12"},              // at the right edge
            {17, last - 4, "\xE6m \x01\xB3"},  // code page 437 beyond ASCII
        };
        const std::vector<std::string> shown = {"Squares of x", "0.25", "-1.0", "12",
                                                "\u00B5m \u263A\u2502"};
        const screen_image s = drawn_screen(mode, texts);
        for (const size_case size : terminal_sizes) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " in " + std::to_string(size.columns) +
                         "x" + std::to_string(size.rows));
            const text_view_layout at = layout_in(size.columns, size.rows, text_symbols::braille);
            const shown_view v = show(s, at);
            for (size_t i = 0; i < texts.size(); ++i) {
                SCOPED_TRACE(texts[i].text);
                const int n = static_cast<int>(texts[i].text.size());
                const run_place p =
                    place_of(s, at, text_symbols::braille, texts[i].row, texts[i].column, n);
                // The characters in a row, centred within half a cell of
                // the middle of the run, or against the terminal's edge.
                int column = -1;
                for (int c = 0; c + n <= size.columns && column < 0; ++c) {
                    std::string here;
                    for (int k = 0; k < n; ++k) here += v.terminal.at(c + k, p.row).text;
                    if (here == shown[i]) column = c;
                }
                ASSERT_GE(column, 0) << row_text(v.terminal, p.row);
                const bool at_edge = column == 0 || column + n == size.columns;
                if (!at_edge) {
                    EXPECT_LE(std::abs(column + n / 2.0 - p.middle), 0.5);
                }
                // In the highest colour on colour 0.
                const terminal_cell& c = v.terminal.at(column, p.row);
                EXPECT_EQ(c.fg, packed(s.palette[static_cast<size_t>(s.colors - 1)]));
                EXPECT_EQ(c.bg, packed(s.palette[0]));
            }
            // The text is nowhere else, and nothing of it is left in dots.
            size_t characters = 0, expected = 0;
            for (int row = 0; row < size.rows; ++row)
                for (char ch : row_text(v.terminal, row)) characters += ch != ' ';
            for (const std::string& text : shown)
                for (char ch : text) expected += ch != ' ';
            EXPECT_EQ(characters, expected) << "bytes of text";
            for (int i = 0; i < static_cast<int>(v.dots.color.size()); ++i)
                EXPECT_EQ(v.dots.color[static_cast<size_t>(i)], -1) << "dot " << i;
        }
    }
}

TEST(text_view, a_character_drawn_over_is_picture_and_the_rest_of_its_run_stays_text) {
    // A vertical line through the '2' of "0.25" after the text was written;
    // "0." and "5" stay text.
    const screen_image s = drawn_screen(4, {{10, 5, "0.25"}}, [] {
        for (int y = 60; y < 120; ++y) support::set_pixel(4, 7 * 8 + 3, y, 2);
    });
    const text_view_layout at = layout_in(160, 50, text_symbols::braille);
    const shown_view v = show(s, at);
    const int row = place_of(s, at, text_symbols::braille, 10, 5, 4).row;
    const std::string text = row_text(v.terminal, row);
    EXPECT_NE(text.find("0."), std::string::npos) << text;
    EXPECT_NE(text.find('5'), std::string::npos) << text;
    EXPECT_EQ(text.find('2'), std::string::npos) << text;
    // The line and the 2 under it are dots.
    const dot_cover c =
        cover_of(s, v.dots, at.dots.width, at.dots.height, in_cells({{10, 5, "0."}, {10, 8, "5"}}));
    EXPECT_EQ(c.uncovered, 0);
    EXPECT_EQ(c.stray, 0);
}

TEST(text_view, a_label_with_a_few_pixels_lit_besides_still_reads_as_its_characters) {
    // A cell reads as its character while every pixel of its glyph is lit
    // and at most 8 of its other pixels are: a curve that crosses the top
    // of a label, a marker's corner. A ninth pixel, or any pixel on a
    // blank, puts the cell in the picture.
    struct stray_case {
        const char* name;
        int row, column;
        const char* label;
        void (*draw)();
        const char* read[2];  // on the label's row
        const char* not_read;
    };
    const stray_case cases[] = {
        // The curve of "0 0 / 1 1 crossing label / 2 1.2": rising to the
        // right through the two top rows of "cros", 5 to 8 pixels a cell.
        {"a curve crossing the tops of the cells",
         6,
         10,
         "crossing label",
         [] {
             for (int x = 10 * 8; x < 15 * 8; ++x)
                 support::set_pixel(4, x, 6 * 8 + 1 - (x - 10 * 8) / 20, 1);
         },
         {"crossing label", nullptr},
         nullptr},
        // A marker's corner in the empty top row of "enu".
        {"a marker's corner",
         20,
         10,
         "Venus",
         [] {
             for (int x = 11 * 8 + 2; x < 14 * 8 + 6; x += 2) support::set_pixel(4, x, 20 * 8, 2);
         },
         {"Venus", nullptr},
         nullptr},
        {"exactly 8 pixels besides",
         12,
         20,
         "ok",
         [] {
             for (int x = 20 * 8; x < 21 * 8; ++x) support::set_pixel(4, x, 12 * 8 + 7, 1);
         },
         {"ok", nullptr},
         nullptr},
        {"9 pixels besides",
         12,
         20,
         "no",
         [] {
             for (int x = 20 * 8; x < 21 * 8; ++x) support::set_pixel(4, x, 12 * 8 + 7, 1);
             support::set_pixel(4, 20 * 8, 12 * 8 + 6, 1);
         },
         {"o", nullptr},
         "no"},
        {"a curve through the blank between the words",
         16,
         10,
         "one two",
         [] { support::set_pixel(4, 13 * 8 + 4, 16 * 8 + 3, 1); },
         {"one", "two"},
         "one two"},
    };
    for (const stray_case& c : cases) {
        SCOPED_TRACE(c.name);
        const screen_image s = drawn_screen(4, {{c.row, c.column, c.label}}, c.draw);
        const text_view_layout at = layout_in(160, 50, text_symbols::braille);
        const shown_view v = show(s, at);
        const int row = place_of(s, at, text_symbols::braille, c.row, c.column,
                                 static_cast<int>(std::string_view(c.label).size()))
                            .row;
        const std::string text = row_text(v.terminal, row);
        for (const char* word : c.read) {
            if (word != nullptr) {
                EXPECT_NE(text.find(word), std::string::npos) << word << " in " << text;
            }
        }
        if (c.not_read != nullptr) {
            EXPECT_EQ(text.find(c.not_read), std::string::npos) << c.not_read << " in " << text;
        }
    }
}

TEST(text_view, text_that_would_touch_earlier_text_stays_in_the_picture) {
    struct collision_case {
        const char* name;
        int16_t mode;
        text_at earlier, later;
    };
    // In 24 rows of 80, screen rows 12 and 13 share terminal row 12; in the
    // 640-pixel mode 80 cells are 77 columns, and runs with one cell
    // between them come to stand side by side.
    const collision_case cases[] = {
        {"the same row", 4, {12, 10, "AB"}, {13, 11, "CD"}},
        {"side by side", 6, {5, 10, "11"}, {5, 13, "22"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const screen_image s = drawn_screen(c.mode, {c.earlier, c.later});
        const text_view_layout at = layout_in(80, 24, text_symbols::braille);
        const run_place e =
            place_of(s, at, text_symbols::braille, c.earlier.row, c.earlier.column, 2);
        const run_place l = place_of(s, at, text_symbols::braille, c.later.row, c.later.column, 2);
        ASSERT_EQ(e.row, l.row) << "the premise: both on one terminal row";
        ASSERT_LT(std::abs(e.middle - l.middle), 3.0)
            << "the premise: too close for two characters each and a blank between";
        const shown_view v = show(s, at);
        const std::string text = row_text(v.terminal, e.row);
        EXPECT_NE(text.find(c.earlier.text), std::string::npos) << text;
        EXPECT_EQ(text.find(c.later.text.substr(0, 1)), std::string::npos) << text;
        // The later text's glyphs are dots wherever no text hides them.
        const dot_cover cover =
            cover_of(s, v.dots, at.dots.width, at.dots.height, in_cells({c.earlier}));
        EXPECT_EQ(cover.uncovered, 0);
        EXPECT_EQ(cover.stray, 0);
        int lit = 0;
        for (int color : v.dots.color) lit += color != -1;
        EXPECT_GT(lit, 4) << "the later text is in the picture";
    }
}

TEST(text_view, every_lit_pixel_beside_the_text_lands_in_a_lit_dot) {
    // The busy screen (a one-pixel frame and diagonal, stripes) with text
    // written over it, at every terminal size, in both symbols.
    const std::vector<text_at> texts = {{0, 3, "Title"}, {12, 1, "0.5"}, {24, 30, "2.5"}};
    for (const int16_t mode : {int16_t{4}, int16_t{6}}) {
        const screen_image s = drawn_screen(mode, {}, [&] {
            paint_busy_screen(mode);
            write_texts(texts);
        });
        for (const size_case size : terminal_sizes) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " in " + std::to_string(size.columns) +
                         "x" + std::to_string(size.rows));
            const text_view_layout at = layout_in(size.columns, size.rows, text_symbols::braille);
            const shown_view v = show(s, at);
            const dot_cover c = cover_of(s, v.dots, at.dots.width, at.dots.height, in_cells(texts));
            EXPECT_EQ(c.uncovered, 0);
            EXPECT_EQ(c.stray, 0);
            // Each Braille cell is in the colour of a lit pixel under it.
            for (int row = 0; row < (at.dots.height + 3) / 4; ++row)
                for (int column = 0; column < (at.dots.width + 1) / 2; ++column) {
                    const terminal_cell& cell = v.terminal.at(at.left + column, at.top + row);
                    if (braille_pattern(cell.text) <= 0) continue;
                    bool found = false;
                    const int x0 = 2 * column * s.width / at.dots.width;
                    const int x1 =
                        std::min(s.width, (2 * column + 2) * s.width / at.dots.width + 1);
                    const int y0 = 4 * row * s.height / at.dots.height;
                    const int y1 =
                        std::min(s.height, (4 * row + 4) * s.height / at.dots.height + 1);
                    for (int y = y0; y < y1 && !found; ++y)
                        for (int x = x0; x < x1 && !found; ++x) {
                            const uint8_t i = s.index[static_cast<size_t>(y) * s.width + x];
                            found = i != 0 && cell.fg == packed(s.palette[i]);
                        }
                    ASSERT_TRUE(found) << "cell " << column << "," << row;
                }
            for (const text_at& t : texts)
                EXPECT_NE(row_text(v.terminal, place_of(s, at, text_symbols::braille, t.row,
                                                        t.column, static_cast<int>(t.text.size()))
                                                   .row)
                              .find(t.text),
                          std::string::npos)
                    << t.text;
        }
    }
}

TEST(text_view, text_longer_than_the_terminal_is_cut_at_its_right_edge) {
    // 21 characters in 16 columns: the first 16, from the left edge.
    const screen_image s = drawn_screen(6, {{0, 20, "Squares of x and more"}});
    const text_view_layout at = layout_in(16, 6, text_symbols::braille);
    const shown_view v = show(s, at);
    EXPECT_EQ(row_text(v.terminal, 0), "Squares of x and");
}

TEST(text_view, half_blocks_show_text_and_the_rest_in_two_colours_a_cell) {
    const std::vector<text_at> texts = {{3, 4, "half"}};
    const screen_image s = drawn_screen(5, texts, [] {
        for (int x = 0; x < 320; ++x) support::set_pixel(5, x, 150, 1 + x % 3);
    });
    const text_view_layout at = layout_in(80, 24, text_symbols::half_blocks);
    const std::string stream = encode_text_view(s, at, text_symbols::half_blocks, true);
    const terminal_screen t = run_terminal(stream, 80, 24);
    const int row = place_of(s, at, text_symbols::half_blocks, 3, 4, 4).row;
    EXPECT_NE(row_text(t, row).find("half"), std::string::npos) << row_text(t, row);
    // Below the text every cell is a half block: the line at y = 150 lands
    // in the upper or lower half of one row of cells, every cell lit.
    const int line_dot = 150 * at.dots.height / 200;
    int lit = 0;
    for (int x = 0; x < at.dots.width; ++x) {
        const terminal_cell& c = t.at(at.left + x, at.top + line_dot / 2);
        ASSERT_EQ(c.text, "\xe2\x96\x80");
        lit += (line_dot % 2 == 0 ? c.fg : c.bg) != packed(s.palette[0]);
    }
    EXPECT_EQ(lit, at.dots.width);
}

// ------------------------------------------------------------ the symbols

TEST(text_view, braille_dots_are_the_pictures_pixels) {
    // Without text, at one dot a pixel: each dot is the pixel under it.
    for (const auto& c : picture_cases) {
        SCOPED_TRACE(c.name);
        const screen_image s = make_screen(c.width, c.height, c.index);
        const int columns = (c.width + 1) / 2, rows = (c.height + 3) / 4;
        const text_view_layout at{{c.width, c.height}, 2, 1, columns + 4, rows + 2};
        const shown_view v = show(s, at);
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                wrong +=
                    (v.dots.at(x, y) != -1) != (s.index[static_cast<size_t>(y) * c.width + x] != 0);
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(v.terminal.at(1, 1).text, " ") << "nothing left of the picture";
    }
}

TEST(text_view, a_braille_cell_takes_the_colour_most_of_its_dots_have) {
    struct colour_case {
        const char* dots;  // 2 x 4, row by row
        int fg;            // palette index; -1: a blank cell
    };
    constexpr colour_case cases[] = {
        {"11"
         "12"
         "2."
         "..",
         1},  // three to two
        {"13"
         "31"
         "..",
         3},  // two each: the higher
        {"2."
         "..",
         2},
        {"..", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dots);
        const std::string dots = std::string(c.dots) + std::string(8, '.');
        const screen_image s = make_screen(2, 4, [&](int x, int y) {
            const char ch = dots[static_cast<size_t>(2 * y + x)];
            return ch == '.' ? 0 : ch - '0';
        });
        const terminal_screen t = run_terminal(
            encode_text_view(s, {{2, 4}, 0, 0, 1, 1}, text_symbols::braille, true), 1, 1);
        if (c.fg < 0) {
            EXPECT_EQ(t.at(0, 0).text, " ");
        } else {
            ASSERT_GE(braille_pattern(t.at(0, 0).text), 0);
            EXPECT_EQ(t.at(0, 0).fg, packed(four_colors[static_cast<size_t>(c.fg)]));
        }
        EXPECT_EQ(t.at(0, 0).bg, packed(four_colors[0]));
    }
}

TEST(text_view, a_thin_line_through_cells_mostly_of_another_colour_keeps_cells_of_its_own) {
    // At one dot a pixel, so that each cell holds the dots drawn here. A
    // one-pixel line of colour 1 through a row of colour 2 markers (each
    // cell 6 dots of 2, 2 of 1), and a diagonal line through square
    // outlines, as a fit line through its data's markers: by the majority
    // alone the line would show in no cell. Neither colour goes from any
    // cell's neighbourhood that holds it (where it can stay: a lone cell
    // keeps its majority), and a cell shows only a colour it holds.
    struct thin_case {
        const char* name;
        std::vector<std::string> art;
        int line_cells_at_least;  // cells in the line's colour
    };
    const std::vector<std::string> diagonal = [] {
        std::vector<std::string> rows(24, std::string(48, '.'));
        for (int m = 0; m < 4; ++m)  // 7 x 7 outlines of colour 2, 11 pixels apart
            for (int i = 0; i < 7; ++i) {
                const int x = 2 + 11 * m, y = 16 - 4 * m;
                rows[static_cast<size_t>(y)][static_cast<size_t>(x + i)] = '2';
                rows[static_cast<size_t>(y + 6)][static_cast<size_t>(x + i)] = '2';
                rows[static_cast<size_t>(y + i)][static_cast<size_t>(x)] = '2';
                rows[static_cast<size_t>(y + i)][static_cast<size_t>(x + 6)] = '2';
            }
        for (int x = 0; x < 48; ++x) {  // through the outlines' middles
            char& p = rows[static_cast<size_t>(19 - x * 4 / 11)][static_cast<size_t>(x)];
            p = p == '.' ? '1' : '3';  // crossings in both colours
        }
        return rows;
    }();
    const thin_case cases[] = {
        {"a row of markers",
         {"2222222222222222", "1111111111111111", "2222222222222222", "2222222222222222"},
         4},
        {"a diagonal through outlines", diagonal, 8},
    };
    for (const thin_case& c : cases) {
        SCOPED_TRACE(c.name);
        const screen_image s = screen_from_art(c.art);
        const int columns = (s.width + 1) / 2, rows = (s.height + 3) / 4;
        const terminal_screen t =
            run_terminal(encode_text_view(s, {{s.width, s.height}, 0, 0, columns, rows},
                                          text_symbols::braille, true),
                         columns, rows);
        // The colours each cell holds, and the one it shows.
        auto holds = [&](int column, int row, int color) {
            for (int y = 4 * row; y < std::min(s.height, 4 * row + 4); ++y)
                for (int x = 2 * column; x < std::min(s.width, 2 * column + 2); ++x)
                    if (s.index[static_cast<size_t>(y) * s.width + x] == color) return true;
            return false;
        };
        auto shows = [&](int column, int row, int color) {
            return column >= 0 && row >= 0 && column < columns && row < rows &&
                   braille_pattern(t.at(column, row).text) > 0 &&
                   t.at(column, row).fg == packed(four_colors[static_cast<size_t>(color)]);
        };
        int line_cells = 0;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                line_cells += shows(column, row, 1);
                int shown = 0;
                for (int color = 1; color < 4; ++color) {
                    if (shows(column, row, color)) {
                        EXPECT_TRUE(holds(column, row, color)) << column << "," << row;
                        shown = color;
                    }
                }
                for (int color = 1; color < 3; ++color) {
                    if (!holds(column, row, color)) continue;
                    bool near = false;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            near = near || shows(column + dx, row + dy, color);
                    EXPECT_TRUE(near) << "colour " << color << " gone from around " << column << ","
                                      << row << " (shows " << shown << ")";
                }
            }
        EXPECT_GE(line_cells, c.line_cells_at_least);
    }
}

TEST(half_blocks, each_cell_shows_two_pixels_in_true_colour) {
    for (const auto& c : picture_cases) {
        if (c.width > 200) continue;
        SCOPED_TRACE(c.name);
        const screen_image s = make_screen(c.width, c.height, c.index);
        const int left = 3, top = 2;
        const int columns = left + c.width + 2, rows = top + c.height / 2 + 3;
        const std::string stream = encode_text_view(
            s, {{c.width, c.height}, left, top, columns, rows}, text_symbols::half_blocks, true);
        const terminal_screen t = run_terminal(stream, columns, rows);
        for (int row = 0; row < (c.height + 1) / 2; ++row)
            for (int x = 0; x < c.width; ++x) {
                const terminal_cell& cell = t.at(left + x, top + row);
                ASSERT_EQ(cell.text, "\xe2\x96\x80") << x << "," << row;
                const int upper = s.index[static_cast<size_t>(2 * row) * c.width + x];
                // Below an odd last row is the background colour.
                const int lower = 2 * row + 1 < c.height
                                      ? s.index[static_cast<size_t>(2 * row + 1) * c.width + x]
                                      : 0;
                ASSERT_EQ(cell.fg, packed(s.palette[static_cast<size_t>(upper)]))
                    << x << "," << row;
                ASSERT_EQ(cell.bg, packed(s.palette[static_cast<size_t>(lower)]))
                    << x << "," << row;
            }
        // Nothing left of or above the picture, and colours end with each row.
        EXPECT_EQ(t.at(left - 1, top).text, " ");
        EXPECT_EQ(t.at(left, top - 1).text, " ");
        EXPECT_NE(stream.rfind("\x1b[0m"), std::string::npos);
        EXPECT_EQ(stream.substr(stream.size() - 4), "\x1b[0m");
    }
}

TEST(half_blocks, uses_256_colours_when_true_colour_is_not_announced) {
    // The four colours' nearest entries of the xterm palette.
    constexpr int expected[4] = {16, 87, 207, 231};
    const std::vector<uint8_t> index{0, 1, 2, 3, 3, 2, 1, 0};
    const screen_image s =
        make_screen(4, 2, [&](int x, int y) { return index[static_cast<size_t>(4 * y + x)]; });
    const std::string stream =
        encode_text_view(s, {{4, 2}, 0, 0, 4, 1}, text_symbols::half_blocks, false);
    EXPECT_EQ(stream.find("38;2;"), std::string::npos);
    const terminal_screen t = run_terminal(stream, 4, 1);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(t.at(x, 0).fg, packed(xterm_color(expected[index[static_cast<size_t>(x)]])));
        EXPECT_EQ(t.at(x, 0).bg, packed(xterm_color(expected[index[static_cast<size_t>(4 + x)]])));
    }
}

TEST(terminal_text, nearest_xterm_256_colours) {
    struct color_case {
        rgb color;
        int index;
    };
    constexpr color_case cases[] = {
        {{0, 0, 0}, 16},          {{255, 255, 255}, 231},    {{0xAA, 0, 0}, 124},
        {{0x55, 0xFF, 0x55}, 83}, {{0x55, 0xFF, 0xFF}, 87},  {{0xFF, 0x55, 0xFF}, 207},
        {{128, 128, 128}, 244},   {{0x55, 0x55, 0x55}, 240}, {{8, 8, 8}, 232},
        {{238, 238, 238}, 255},   {{0xAA, 0xAA, 0xAA}, 248},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xterm256_index(c.color), c.index)
            << int{c.color.r} << "," << int{c.color.g} << "," << int{c.color.b};
}

TEST(text_view, nothing_is_written_for_a_screen_or_layout_that_is_not_whole) {
    const screen_image s = drawn_screen(4, {{0, 0, "x"}});
    screen_image cut = s;
    cut.index.resize(100);
    EXPECT_EQ(encode_text_view(cut, layout_in(80, 24, text_symbols::braille), text_symbols::braille,
                               true),
              "");
    EXPECT_EQ(encode_text_view(s, {{0, 0}, 0, 0, 80, 24}, text_symbols::braille, true), "");
    EXPECT_EQ(encode_text_view(s, {{10, 10}, 0, 0, 0, 0}, text_symbols::braille, true), "");
    // Characters that are not one a cell are no text: the x is dots.
    screen_image odd = s;
    odd.characters.pop_back();
    const shown_view v = show(odd, layout_in(160, 50, text_symbols::braille));
    EXPECT_EQ(row_text(v.terminal, 1).find('x'), std::string::npos);
}

}  // namespace
