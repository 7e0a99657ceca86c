// Text output: the blank test, the visibility of the current position, the
// cell the text goes to, and the current position left alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "output_fixture.h"
#include "package/package.h"
#include "platform/pc.h"

namespace output_test {
namespace {

using package::state;

// Compared as a whole by the defaulted equality. The stream operator lets a failed expectation
// print the text with its cell.
struct written_text {
    std::string text;
    int row, column;
    friend bool operator==(const written_text&, const written_text&) = default;
    friend std::ostream& operator<<(std::ostream& out, const written_text& w) {
        return out << "\"" << w.text << "\" at row " << w.row << " column " << w.column;
    }
};

// At namespace scope because record_puts is a free function with no fixture to reach. It outlives
// each test, so SetUp has to empty it.
std::vector<written_text> written;

// Reads the cursor at the moment of the call, so an entry holds the cell chosen before the write.
// It doesn't advance the cursor itself.
void record_puts(const char* text) {
    written.push_back({text, platform::testing::cursor_row(), platform::testing::cursor_column()});
}

class text_test : public output_fixture {
protected:
    void SetUp() override {
        output_fixture::SetUp();
        written.clear();
        driver::device.dev_puts = record_puts;
        // The 320-pixel geometry: 40 columns of 8 pixels, 25 rows.
        platform::set_video_mode(4);
    }
};

TEST_F(text_test, blank_strings_write_nothing_and_leave_the_cursor) {
    const char* blanks[] = {"", " ", "\t \t", " \n\r ", "\r\n"};
    package::move_abs_3(100.0, 100.0, 0.0);
    for (const char* blank : blanks) {
        // A cell other than the one the position selects: (100, 100) gives column 100/8 = 12 and
        // row (100 - 3)/8 = 12. Moving the cursor before the blank test would therefore show up as
        // 12, 12 instead of 7, 5.
        platform::set_cursor_position(0, 7, 5);
        package::text(blank);
        EXPECT_TRUE(written.empty()) << "\"" << blank << "\"";
        EXPECT_EQ(platform::testing::cursor_row(), 7);
        EXPECT_EQ(platform::testing::cursor_column(), 5);
    }
}

// The C library's isspace accepts both \v and \f, so a blank test built on it would drop these
// strings.
TEST_F(text_test, other_control_characters_are_not_blank) {
    package::move_abs_3(100.0, 100.0, 0.0);
    package::text("\v");
    package::text("\f ");
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].text, "\v");
    EXPECT_EQ(written[1].text, "\f ");
}

TEST_F(text_test, a_blank_string_is_not_even_tested_for_visibility) {
    // Under perspective projection the visibility test stores the device
    // position; a blank string returns before it.
    state.persp_proj = 1;
    state.tcp_x = 300.0;
    state.tcp_y = 150.0;
    state.tcp_w = 2.0;
    // Markers that the divide can't produce here, since 300/2 = 150 and 150/2 = 75. If they
    // survive, the visibility test did not run.
    state.dcp_x = 1;
    state.dcp_y = 2;
    package::text("  ");
    EXPECT_EQ(state.dcp_x, 1);
    EXPECT_EQ(state.dcp_y, 2);
    package::text("x");
    EXPECT_EQ(state.dcp_x, 150);
    EXPECT_EQ(state.dcp_y, 75);
    ASSERT_EQ(written.size(), 1u);
    // (150, 75): column 150/8 = 18, row (75 - 3)/8 = 9.
    EXPECT_EQ(written[0], (written_text{"x", 9, 18}));
}

TEST_F(text_test, leading_blanks_are_written_in_the_cells_before_the_digits) {
    driver::testing::reset();  // the real dev_puts, through the console
    identity_view();
    package::move_abs_3(80.0, 43.0, 0.0);  // column 10, row 5
    package::text("  12");
    // The blanks are neither trimmed nor skipped: they fill columns 10 and 11, the digits 12 and
    // 13, which leaves the cursor at 14.
    EXPECT_EQ(platform::testing::take_console_output(), "  12");
    EXPECT_EQ(platform::testing::cursor_row(), 5);
    EXPECT_EQ(platform::testing::cursor_column(), 14)
        << "the cursor stays after the last character";
}

TEST_F(text_test, the_current_position_decides_and_is_left_unchanged) {
    set_clip_window(10, 200, 20, 150);
    struct place_case {
        double x, y;
        int16_t clipping;
        bool written;
        int row, column;
    };
    // The window's edges count as inside. Off the screen the cell is clamped: y = 250 gives row
    // 30, held to 24, and x = 400 gives column 50, held to 39. Row and column are not read where
    // nothing is written.
    constexpr place_case cases[] = {
        {200, 150, 1, true, 18, 25},                              // on the window's corner
        {10, 20, 1, true, 2, 1},     {201, 150, 1, false, 0, 0},  // a pixel outside
        {200, 151, 1, false, 0, 0},  {9, 20, 1, false, 0, 0},
        {10, 19, 1, false, 0, 0},    {201, 150, 0, true, 18, 25},  // the same, clipping off
        {-20, 250, 0, true, 24, 0},  // off the screen: the nearest cell
        {400, -5, 0, true, 0, 39},
    };
    for (const place_case& c : cases) {
        package::set_window_clipping(c.clipping);
        written.clear();
        package::move_abs_3(c.x, c.y, 0.0);
        // Taken after the move, so the later comparison catches a change made by the text call
        // alone.
        const int16_t dcp_x = state.dcp_x;
        package::text("a label running well past the right edge of the window");
        if (c.written) {
            ASSERT_EQ(written.size(), 1u) << c.x << "," << c.y;
            EXPECT_EQ(written[0].row, c.row) << c.x << "," << c.y;
            EXPECT_EQ(written[0].column, c.column) << c.x << "," << c.y;
            // Only the starting point is tested against the window. The string arrives whole, in
            // one call, though it is longer than the 40 columns.
            EXPECT_EQ(written[0].text, "a label running well past the right edge of the window");
        } else {
            EXPECT_TRUE(written.empty()) << c.x << "," << c.y;
        }
        EXPECT_EQ(state.cp_x, c.x);
        EXPECT_EQ(state.cp_y, c.y);
        EXPECT_EQ(state.dcp_x, dcp_x);
    }
}

TEST_F(text_test, two_texts_in_a_row_start_at_the_same_cell) {
    package::move_abs_3(64.0, 100.0, 0.0);
    package::text("first");
    package::text("second");
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].row, written[1].row);
    // 64/8 = 8 for both, because the cell comes from the current position, which writing text does
    // not advance.
    EXPECT_EQ(written[0].column, 8);
    EXPECT_EQ(written[1].column, 8);
}

TEST_F(text_test, perspective_positions_at_or_behind_the_eye_are_invisible) {
    state.persp_proj = 1;
    state.tcp_x = 10.0;
    state.tcp_y = 10.0;
    // Negative zero compares equal to zero, yet dividing by it gives minus infinity. At w = -1 the
    // divide would yield a finite but mirrored point, (-10, -10).
    for (double w : {0.0, -1.0, -0.0}) {
        state.tcp_w = w;
        package::text("x");
    }
    EXPECT_TRUE(written.empty());
}

}  // namespace
}  // namespace output_test
