// The display list of the emulated PC: kept only when asked for, the
// teletype's glyphs in it, emptied by a mode set, lifted by scrolling with
// what has left the screen dropped, and copied for the snapshot at a key
// wait.
#include <gtest/gtest.h>

#include <string>

#include "platform/display_list.h"
#include "platform/pc.h"
#include "platform/view.h"

namespace {

using platform::drawn_kind;
using platform::testing::current_display_list;

class display_list : public ::testing::Test {
protected:
    void SetUp() override { platform::testing::reset(); }
    void TearDown() override { platform::testing::reset(); }
};

// The drawers ask display_list_kept before they report.
TEST_F(display_list, nothing_is_kept_unless_asked_for) {
    EXPECT_FALSE(platform::display_list_kept());
    platform::set_video_mode(6);
    platform::console_write("text");
    EXPECT_TRUE(current_display_list().items.empty());
    platform::testing::keep_display_list(true);
    EXPECT_TRUE(platform::display_list_kept());
    platform::console_write("t");
    EXPECT_EQ(current_display_list().items.size(), 1u);
}

TEST_F(display_list, glyphs_in_their_cells_and_colours) {
    struct mode_case {
        int16_t mode;
        uint8_t colour;  // the mode's highest
    };
    for (const mode_case m : {mode_case{4, 3}, mode_case{5, 3}, mode_case{6, 1}}) {
        SCOPED_TRACE(m.mode);
        platform::testing::reset();
        platform::testing::keep_display_list(true);
        platform::set_video_mode(m.mode);
        platform::set_cursor_position(0, 3, 7);
        platform::console_write("A\tb\r\n\x01");
        const auto& items = current_display_list().items;
        // A, the tab's 8 blanks to column 16, b, the smiley on the next row.
        ASSERT_EQ(items.size(), 11u);
        EXPECT_EQ(items[0].kind, drawn_kind::glyph);
        EXPECT_EQ(items[0].code, 'A');
        EXPECT_EQ(items[0].row, 3);
        EXPECT_EQ(items[0].column, 7);
        EXPECT_EQ(items[0].colour, m.colour);
        EXPECT_EQ(items[1].code, ' ');
        EXPECT_EQ(items[9].code, 'b');
        EXPECT_EQ(items[9].column, 16);
        EXPECT_EQ(items[10].code, 0x01);
        EXPECT_EQ(items[10].row, 4);
        EXPECT_EQ(items[10].column, 0);
    }
}

TEST_F(display_list, a_mode_set_empties_it) {
    platform::testing::keep_display_list(true);
    platform::set_video_mode(4);
    platform::console_write("abc");
    platform::set_cursor_position(0, 24, 0);
    platform::console_write("\n");
    EXPECT_EQ(current_display_list().scrolls, 1u);
    platform::set_video_mode(4);
    EXPECT_TRUE(current_display_list().items.empty());
    EXPECT_EQ(current_display_list().scrolls, 0u);
}

// Each scroll lifts every item by 8 rows; an item lifted by 200 rows or
// more has left the screen and is dropped, the later ones stay in order.
TEST_F(display_list, scrolling_lifts_the_items_and_drops_those_gone) {
    platform::testing::keep_display_list(true);
    platform::set_video_mode(6);
    platform::report_line(drawn_kind::line, 1, {0, 190, 100, 199}, {0, 190, 100, 199});
    platform::set_cursor_position(0, 24, 0);
    platform::console_write("x\n");  // drawn on row 24, then one scroll
    const platform::display_list& list = current_display_list();
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.lifted(list.items[0]), 8);
    EXPECT_EQ(list.lifted(list.items[1]), 8);
    platform::console_write("y");  // on row 24 again: not lifted
    EXPECT_EQ(list.lifted(list.items[2]), 0);
    for (int i = 0; i < 23; ++i) platform::console_write("\n");
    ASSERT_EQ(list.items.size(), 3u);
    EXPECT_EQ(list.lifted(list.items[0]), 192);
    platform::console_write("\n");  // the line and x go, y stays
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].code, 'y');
    EXPECT_EQ(list.lifted(list.items[0]), 192);
}

// The snapshot keeps the list of the screen at the last key wait, before
// the key's echo.
int answer_key(const platform::screen_image&) { return 'k'; }
bool open_view(int16_t) { return true; }
void close_view() {}
constexpr platform::view answering_view{"answering", open_view, answer_key, close_view};

TEST_F(display_list, the_snapshot_keeps_the_list_of_the_key_wait) {
    platform::testing::keep_display_list(true);
    platform::attach_view(&answering_view);
    platform::set_video_mode(5);
    platform::console_write("ab");
    EXPECT_EQ(platform::read_key_with_echo(), 'k');
    EXPECT_EQ(current_display_list().items.size(), 3u);  // with the echo
    const auto& kept = platform::testing::snapshot_display_list().items;
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].code, 'b');
    platform::attach_view(nullptr);
}

}  // namespace
