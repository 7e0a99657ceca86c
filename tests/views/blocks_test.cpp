// The half-block encoder: its stream run through a small terminal.
#include "views/blocks.h"

#include <gtest/gtest.h>

#include "tests/views/picture_cases.h"
#include "tests/views/test_support.h"

namespace {

using namespace views;
using namespace view_test;

// Each picture is encoded, replayed by run_terminal and read back cell by cell, so the test checks
// what a terminal would show and not the exact escape sequences.
TEST(BlockStream, EachCellShowsTwoPixelsInTrueColour) {
    for (const auto& c : picture_cases) {
        if (c.width > 200) continue;
        SCOPED_TRACE(c.name);
        const indexed p = make_picture(c);
        // An offset other than zero leaves a column and a row before the picture, which the checks
        // after the loops read.
        const int left = 3, top = 2;
        const std::string stream =
            encode_blocks({p.index, c.width, c.height}, p.palette, true, left, top);
        const terminal_screen t = run_terminal(stream, left + c.width + 2, top + c.height / 2 + 3);
        // Rounds up: a height of 5 takes 3 rows, and the last one holds pixel row 4 alone.
        for (int row = 0; row < (c.height + 1) / 2; ++row)
            for (int x = 0; x < c.width; ++x) {
                const terminal_cell& cell = t.at(left + x, top + row);
                // U+2580, the upper half block, in UTF-8: the foreground paints the upper pixel
                // and the background the lower.
                ASSERT_EQ(cell.text, "\xe2\x96\x80") << x << "," << row;
                const int upper = p.index[static_cast<size_t>(2 * row) * c.width + x];
                // Below an odd last row is the background colour.
                const int lower = 2 * row + 1 < c.height
                                      ? p.index[static_cast<size_t>(2 * row + 1) * c.width + x]
                                      : 0;
                ASSERT_EQ(cell.fg, packed(p.palette[static_cast<size_t>(upper)]))
                    << x << "," << row;
                ASSERT_EQ(cell.bg, packed(p.palette[static_cast<size_t>(lower)]))
                    << x << "," << row;
            }
        // Nothing left of or above the picture, and colours end with each row.
        EXPECT_EQ(t.at(left - 1, top).text, " ");
        EXPECT_EQ(t.at(left, top - 1).text, " ");
        EXPECT_NE(stream.rfind("\x1b[0m"), std::string::npos);
        EXPECT_EQ(stream.substr(stream.size() - 4), "\x1b[0m");
    }
}

TEST(BlockStream, Uses256ColoursWhenTrueColourIsNotAnnounced) {
    // The four colours' nearest entries of the xterm palette.
    constexpr int expected[4] = {16, 87, 207, 231};
    // Two pixel rows, the second the first reversed, so that upper and lower always differ: cell 0
    // has colour 0 over 3, thus 16 on 231.
    const std::vector<uint8_t> index{0, 1, 2, 3, 3, 2, 1, 0};
    const std::string stream = encode_blocks({index, 4, 2}, four_colors, false, 0, 0);
    // 38;2; would begin a foreground given as direct RGB.
    EXPECT_EQ(stream.find("38;2;"), std::string::npos);
    const terminal_screen t = run_terminal(stream, 4, 1);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(t.at(x, 0).fg, packed(xterm_color(expected[index[static_cast<size_t>(x)]])));
        EXPECT_EQ(t.at(x, 0).bg, packed(xterm_color(expected[index[static_cast<size_t>(4 + x)]])));
    }
}

TEST(BlockStream, NearestXterm256Colours) {
    struct color_case {
        rgb color;
        int index;
    };
    // From 16 the palette is a 6 x 6 x 6 cube with levels 0, 95, 135, 175, 215 and 255, then from
    // 232 greys 8 + 10n. 0xAA (170) is nearest to 175, level 3, so {0xAA, 0, 0} gives 16 + 36 * 3
    // = 124; as a grey it is nearer to 168, entry 248.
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

}  // namespace
