// The line attributes and the line pipeline: setters, wiring, the length
// measure, the dash stage and the wide-line stage.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "output_fixture.h"
#include "package/package.h"

namespace output_test {
namespace {

using package::state;

class pipeline_test : public output_fixture {};

// ------------------------------------------------------------------ setters

int16_t last_hooked_style = -100;
int hook_calls = 0;
void record_style(int16_t style) {
    last_hooked_style = style;
    ++hook_calls;
}

struct clamp_case {
    int16_t given, stored;
};

TEST_F(pipeline_test, line_style_is_clamped_but_the_hook_hears_it_unclamped) {
    constexpr clamp_case cases[] = {{9, 6}, {-1, 0}, {0, 0},         {3, 3},
                                    {6, 6}, {7, 6},  {INT16_MIN, 0}, {INT16_MAX, 6}};
    driver::device.dev_style_hook = record_style;
    for (const clamp_case& c : cases) {
        package::set_line_style(c.given);
        EXPECT_EQ(state.line_style, c.stored) << "style " << c.given;
        EXPECT_EQ(last_hooked_style, c.given) << "style " << c.given;
    }
    EXPECT_EQ(hook_calls, static_cast<int>(std::size(cases)));
}

TEST_F(pipeline_test, line_width_is_clamped_to_1_through_25) {
    constexpr clamp_case cases[] = {{0, 1}, {30, 25}, {1, 1},        {25, 25},
                                    {3, 3}, {-5, 1},  {INT16_MIN, 1}};
    for (const clamp_case& c : cases) {
        package::set_line_width(c.given);
        EXPECT_EQ(state.line_width, c.stored) << "width " << c.given;
    }
}

// ------------------------------------------------------------------- wiring

enum class stage { draw, dash, wide, clip };

package::line_stage entry_of(stage s) {
    switch (s) {
    case stage::draw:
        return record_line;
    case stage::dash:
        return package::dashed_line;
    case stage::wide:
        return package::wide_line;
    case stage::clip:
        return package::clip_device_line;
    }
    return nullptr;
}

struct wiring_case {
    int16_t width, style, clipping;
    stage head, dash_next, wide_next, clip_next;
};

// width <= 1: [clip] -> [dash] -> draw_line; width > 1: [dash] -> wide -> [clip] -> draw_line.
constexpr wiring_case wiring_cases[] = {
    // width style clip   head          dash_next     wide_next     clip_next
    {1, 0, 0, stage::draw, stage::draw, stage::draw, stage::draw},
    {1, 0, 1, stage::clip, stage::draw, stage::draw, stage::draw},
    {1, 2, 0, stage::dash, stage::draw, stage::draw, stage::dash},
    {1, 2, 1, stage::clip, stage::draw, stage::draw, stage::dash},
    {3, 0, 0, stage::wide, stage::wide, stage::draw, stage::draw},
    {3, 0, 1, stage::wide, stage::wide, stage::clip, stage::draw},
    {3, 2, 0, stage::dash, stage::wide, stage::draw, stage::draw},
    {3, 2, 1, stage::dash, stage::wide, stage::clip, stage::draw},
};

TEST_F(pipeline_test, the_chain_follows_width_style_and_clipping) {
    driver::device.dev_style_hook = record_style;
    for (const wiring_case& c : wiring_cases) {
        SCOPED_TRACE("width " + std::to_string(c.width) + " style " + std::to_string(c.style) +
                     " clipping " + std::to_string(c.clipping));
        // The last setter decides, whatever order they come in.
        package::set_line_style(c.style);
        package::set_window_clipping(c.clipping);
        package::set_line_width(c.width);
        EXPECT_EQ(state.line_head, entry_of(c.head));
        EXPECT_EQ(state.dash_next, entry_of(c.dash_next));
        EXPECT_EQ(state.wide_next, entry_of(c.wide_next));
        EXPECT_EQ(state.clip_next, entry_of(c.clip_next));
        // The device dashes by itself only while lines are one pixel wide.
        EXPECT_EQ(state.style_hook, c.width <= 1 ? record_style : nullptr);
    }
}

struct aspect_case {
    int16_t device_width;
    int16_t aspect10;
    int16_t pattern[4];  // style 1, width 1
};

constexpr aspect_case aspect_cases[] = {
    {320, 10, {6, 9, 6, 9}},
    {640, 20, {12, 18, 12, 18}},
};

TEST_F(pipeline_test, the_dash_pattern_grows_by_the_width_and_scales_by_the_aspect) {
    for (const aspect_case& c : aspect_cases) {
        use_device_width(c.device_width);
        package::set_line_width(1);
        package::set_line_style(1);
        EXPECT_EQ(state.aspect10, c.aspect10) << c.device_width;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(state.dash_pattern[i], c.pattern[i]) << c.device_width;
        EXPECT_EQ(state.dash_index, 1);
        EXPECT_EQ(state.dash_left, c.pattern[0]);
    }
    // Style 6 at width 4 in the 320-pixel modes: (8+4, 16+4, 8+4, 4+4).
    use_device_width(320);
    package::set_line_style(6);
    package::set_line_width(4);
    const int16_t expected[4] = {12, 20, 12, 8};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(state.dash_pattern[i], expected[i]);
}

TEST_F(pipeline_test, every_attribute_setter_resets_the_dash_phase) {
    package::set_line_width(1);
    package::set_line_style(1);
    state.dash_index = 3;
    state.dash_left = 2;
    package::set_window_clipping(0);
    EXPECT_EQ(state.dash_index, 1);
    EXPECT_EQ(state.dash_left, 6);
    state.dash_index = 0;
    package::set_line_width(1);
    EXPECT_EQ(state.dash_index, 1);
}

// ------------------------------------------------------------ length measure

struct length_case {
    int32_t dx, dy;
    int16_t device_width;
    int32_t length;
};

constexpr length_case length_cases[] = {
    {30, 0, 320, 30},
    {30, 40, 320, 45},
    {-30, -40, 320, 45},
    {40, 30, 320, 48},  // ((300/40) * (300/24)) / 10 + 40 = (7 * 12) / 10 + 40
    {0, 0, 320, 0},
    {0, 100, 320, 100},
    {0, 100, 640, 200},
    {100, 0, 640, 100},
    // b beyond 16 bits: |30000 * 20| = 600000.
    {0, 30000, 640, 60000},
    // ((65535 * 25 / 1310700) * 65535) / 6 + 1310700 / 10 = 10922 + 131070
    {65535, -65535, 640, 141992},
};

TEST_F(pipeline_test, length_measure) {
    for (const length_case& c : length_cases) {
        use_device_width(c.device_width);
        package::select_line_pipeline();
        EXPECT_EQ(package::line_length(c.dx, c.dy), c.length)
            << c.dx << "," << c.dy << " at " << c.device_width;
    }
}

// --------------------------------------------------------------- dash stage

// A horizontal dashed line, style 1, width 1, no clipping: its pieces,
// and the phase it leaves.
struct dash_case {
    int16_t device_width;
    segment line;
    segments pieces;
    int16_t index_after, left_after;
};

const dash_case dash_cases[] = {
    // Pattern 6, 9, 6, 9: the first dash is element 0 long.
    {320, {0, 50, 30, 50}, {{0, 50, 6, 50}, {12, 50, 21, 50}, {27, 50, 30, 50}}, 1, 6},
    // Pattern 12, 18, 12, 18.
    {640, {0, 50, 30, 50}, {{0, 50, 12, 50}, {24, 50, 30, 50}}, 3, 12},
    // Right to left: the pattern runs from the line's own start.
    {320, {30, 50, 0, 50}, {{30, 50, 24, 50}, {18, 50, 9, 50}, {3, 50, 0, 50}}, 1, 6},
};

TEST_F(pipeline_test, dashes_of_a_fresh_pattern) {
    for (const dash_case& c : dash_cases) {
        use_device_width(c.device_width);
        package::set_line_width(1);
        package::set_line_style(1);
        EXPECT_EQ(through_pipeline(c.line), c.pieces) << c.line << " at " << c.device_width;
        EXPECT_EQ(state.dash_index, c.index_after);
        EXPECT_EQ(state.dash_left, c.left_after);
    }
}

TEST_F(pipeline_test, the_phase_runs_on_into_the_next_line) {
    package::set_line_width(1);
    package::set_line_style(1);
    through_pipeline({0, 50, 30, 50});
    // Phase: dash_index 1 with 6 left, so a dash piece of 6 comes first.
    const segments expected = {{30, 50, 36, 50}, {42, 50, 51, 50}, {57, 50, 60, 50}};
    EXPECT_EQ(through_pipeline({30, 50, 60, 50}), expected);
    // Around a corner: down from (60, 50) the dash has 6 left, so 6 rows,
    // and the 10-row line ends 4 into the following gap of 6.
    const segments down = {{60, 50, 60, 56}};
    EXPECT_EQ(through_pipeline({60, 50, 60, 60}), down);
    EXPECT_EQ(state.dash_index, 2);
    EXPECT_EQ(state.dash_left, 2);
}

TEST_F(pipeline_test, a_diagonal_dash_ends_on_the_interpolated_point) {
    // dx 30, dy 40: length 45. After the first dash of 6, r = 39 and the
    // point 39 units before the end is (30 - 39*30/45, 40 - 39*40/45) = (4, 6).
    package::set_line_width(1);
    package::set_line_style(1);
    state.line_head(0, 0, 30, 40);
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.front(), (segment{0, 0, 4, 6}));
    EXPECT_EQ(recorded.back().x2, 30);
    EXPECT_EQ(recorded.back().y2, 40);
}

TEST_F(pipeline_test, the_window_clip_comes_before_the_dashes_at_width_1) {
    set_clip_window(0, 319, 0, 199);
    package::set_line_width(1);
    package::set_line_style(1);
    package::set_window_clipping(1);
    struct clip_case {
        segment line;
        segments pieces;
    };
    const clip_case cases[] = {
        // Cut to (0, 50)-(30, 50) first, then dashed from x = 0.
        {{-30, 50, 30, 50}, {{0, 50, 6, 50}, {12, 50, 21, 50}, {27, 50, 30, 50}}},
        // The clip stage hands this on reversed; the dashes still start at x = 30.
        {{30, 50, 0, 50}, {{30, 50, 24, 50}, {18, 50, 9, 50}, {3, 50, 0, 50}}},
        // Reversed by the y exchange: still dashed upward from (5, 40).
        {{5, 40, 5, 10}, {{5, 40, 5, 34}, {5, 28, 5, 19}, {5, 13, 5, 10}}},
    };
    for (const clip_case& c : cases) {
        package::set_line_style(1);  // fresh phase
        EXPECT_EQ(through_pipeline(c.line), c.pieces) << c.line;
        EXPECT_EQ(state.ends_swapped, 0) << "the dash stage clears it";
    }
}

TEST_F(pipeline_test, a_device_that_dashes_by_itself_gets_the_whole_line) {
    driver::device.dev_style_hook = record_style;
    package::set_line_width(1);
    package::set_line_style(1);
    state.line_head(0, 50, 30, 50);
    const segments whole = {{0, 50, 30, 50}};
    EXPECT_EQ(recorded, whole);
}

TEST_F(pipeline_test, zero_length_segments) {
    struct zero_case {
        int16_t width, style;
        segments drawn;
    };
    const zero_case cases[] = {
        {1, 0, {{7, 9, 7, 9}}},  // reaches draw_line: one pixel
        {1, 1, {}},
        {3, 0, {}},
        {3, 4, {}},
    };
    for (const zero_case& c : cases) {
        package::set_line_width(c.width);
        package::set_line_style(c.style);
        const int16_t index = state.dash_index;
        const int16_t left = state.dash_left;
        EXPECT_EQ(through_pipeline({7, 9, 7, 9}), c.drawn)
            << "width " << c.width << " style " << c.style;
        EXPECT_EQ(state.dash_index, index);
        EXPECT_EQ(state.dash_left, left);
    }
}

TEST_F(pipeline_test, the_dash_stage_before_any_style_draws_the_line_solid) {
    // Wired for solid lines, the pattern still all zero: called directly,
    // the stage has nothing to cut, and must not loop for ever.
    package::set_line_width(1);
    package::dashed_line(0, 0, 40, 10);
    const segments whole = {{0, 0, 40, 10}};
    EXPECT_EQ(recorded, whole);
}

// Pieces of a horizontal dashed line from x1, walked in plain steps along
// the pattern: first element 0's length as a dash, then 2, 3, 0, 1, ...
segments walked_dashes(int32_t x1, int32_t length, const int16_t pattern[4], int16_t y) {
    segments pieces;
    int32_t at = 0;
    int32_t element_length = pattern[0];
    int index = 1;
    while (at < length) {
        const int32_t end = std::min(at + element_length, length);
        if (index % 2 == 1) {
            pieces.push_back({static_cast<int16_t>(x1 + at), y, static_cast<int16_t>(x1 + end), y});
        }
        at = end;
        index = (index + 1) % 4;
        element_length = pattern[index];
    }
    return pieces;
}

TEST_F(pipeline_test, dashes_across_the_whole_coordinate_range) {
    // Unclipped, as with window clipping off: the products r*dx reach 2^32
    // here, beyond 32 bits.
    package::set_line_width(1);
    package::set_line_style(1);
    state.line_head(INT16_MIN, 100, INT16_MAX, 100);
    EXPECT_EQ(recorded, walked_dashes(INT16_MIN, 65535, state.dash_pattern, 100));

    // Steep at 640 pixels: length 131070, r*dy up to 2^33. The first dash
    // is 12 long: its end lies 131058 before the end, y = 32767 - 131058*65535/131070.
    use_device_width(640);
    package::set_line_style(1);
    through_pipeline({0, INT16_MIN, 1, INT16_MAX});
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.front(), (segment{0, INT16_MIN, 1, -32762}));
    int16_t previous_y = INT16_MIN;
    for (const segment& s : recorded) {
        EXPECT_GE(s.y1, previous_y);
        EXPECT_GE(s.y2, s.y1);
        previous_y = s.y2;
    }
    EXPECT_EQ(recorded.back().y2, INT16_MAX);
}

TEST_F(pipeline_test, the_diagnostic_stage_prints_instead_of_drawing) {
    package::print_line(1, -2, 300, 4);
    EXPECT_EQ(platform::testing::take_console_output(), "draw_line(1,-2,300,4) \n");
    EXPECT_TRUE(recorded.empty());
}

// ---------------------------------------------------------- wide-line stage

struct wide_case {
    int16_t device_width;
    segment line;
    segments copies;
};

const wide_case wide_cases[] = {
    // Width 3, left to right: rows 102, 101, 100.
    {320, {0, 100, 100, 100}, {{0, 102, 100, 102}, {0, 101, 100, 101}, {0, 100, 100, 100}}},
    // Right to left: rows 99, 100, 101.
    {320, {100, 100, 0, 100}, {{100, 99, 0, 99}, {100, 100, 0, 100}, {100, 101, 0, 101}}},
    // Vertical: columns 49, 50, 51.
    {320, {50, 0, 50, 100}, {{49, 0, 49, 100}, {50, 0, 50, 100}, {51, 0, 51, 100}}},
    // Vertical with pixels twice as tall as wide: six columns, 47 to 52.
    {640,
     {50, 0, 50, 100},
     {{47, 0, 47, 100},
      {48, 0, 48, 100},
      {49, 0, 49, 100},
      {50, 0, 50, 100},
      {51, 0, 51, 100},
      {52, 0, 52, 100}}},
    // The full 16-bit width: the same three rows as a short line.
    {320,
     {INT16_MIN, 100, INT16_MAX, 100},
     {{INT16_MIN, 102, INT16_MAX, 102},
      {INT16_MIN, 101, INT16_MAX, 101},
      {INT16_MIN, 100, INT16_MAX, 100}}},
    // At the left end of the range the band keeps to it.
    {320,
     {INT16_MIN, INT16_MIN, INT16_MIN, INT16_MAX},
     {{INT16_MIN, INT16_MIN, INT16_MIN, INT16_MAX},
      {INT16_MIN, INT16_MIN, INT16_MIN, INT16_MAX},
      {INT16_MIN + 1, INT16_MIN, INT16_MIN + 1, INT16_MAX}}},
};

TEST_F(pipeline_test, wide_line_copies) {
    for (const wide_case& c : wide_cases) {
        use_device_width(c.device_width);
        package::set_line_style(0);
        package::set_line_width(3);
        EXPECT_EQ(through_pipeline(c.line), c.copies) << c.line << " at " << c.device_width;
    }
}

TEST_F(pipeline_test, each_wide_copy_is_clipped_on_its_own) {
    // The window ends at row 101: the copy on row 102 is dropped whole, the
    // other two are cut to the window's columns.
    set_clip_window(0, 319, 0, 101);
    package::set_line_style(0);
    package::set_line_width(3);
    package::set_window_clipping(1);
    state.line_head(-10, 100, 400, 100);
    const segments expected = {{0, 101, 319, 101}, {0, 100, 319, 100}};
    EXPECT_EQ(recorded, expected);
}

TEST_F(pipeline_test, a_dashed_wide_line_is_cut_before_it_is_widened) {
    package::set_line_width(3);
    package::set_line_style(1);  // pattern (5+3, 8+3, 5+3, 8+3) = 8, 11, 8, 11
    state.line_head(0, 100, 30, 100);
    // Dashes 0..8 and 16..27, each as three rows 102, 101, 100.
    const segments expected = {{0, 102, 8, 102},   {0, 101, 8, 101},   {0, 100, 8, 100},
                               {16, 102, 27, 102}, {16, 101, 27, 101}, {16, 100, 27, 100}};
    EXPECT_EQ(recorded, expected);
}

// The copies walk across the band one column or one row at a time and all
// keep the line's own direction.
TEST_F(pipeline_test, wide_copies_are_adjacent_parallel_and_about_the_width_across) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> coordinate(-2000, 2000);
    for (int16_t device_width : {int16_t{320}, int16_t{640}}) {
        use_device_width(device_width);
        for (int16_t width : {int16_t{2}, int16_t{5}, int16_t{25}}) {
            package::set_line_width(width);
            for (int trial = 0; trial < 200; ++trial) {
                const auto x1 = static_cast<int16_t>(coordinate(random));
                const auto y1 = static_cast<int16_t>(coordinate(random));
                const auto x2 = static_cast<int16_t>(coordinate(random));
                const auto y2 = static_cast<int16_t>(coordinate(random));
                if (x1 == x2 && y1 == y2) continue;
                recorded.clear();
                package::wide_line(x1, y1, x2, y2);
                ASSERT_FALSE(recorded.empty());
                for (size_t i = 0; i < recorded.size(); ++i) {
                    const segment& s = recorded[i];
                    EXPECT_EQ(s.x2 - s.x1, x2 - x1);
                    EXPECT_EQ(s.y2 - s.y1, y2 - y1);
                    if (i == 0) continue;
                    const int step_x = s.x1 - recorded[i - 1].x1;
                    const int step_y = s.y1 - recorded[i - 1].y1;
                    EXPECT_EQ(std::abs(step_x) + std::abs(step_y), 1) << "copy " << i;
                }
                // The band spans about `width` rows: on the physical screen
                // the copies' spread, in rows, is at most the width plus one.
                const double rows_per_column = state.aspect10 / 10.0;
                const segment& first = recorded.front();
                const segment& last = recorded.back();
                const double across_x = (last.x1 - first.x1) / rows_per_column;
                const double across_y = last.y1 - first.y1;
                EXPECT_LE(std::abs(across_x) + std::abs(across_y), 2.0 * (width + 1));
            }
        }
    }
}

TEST_F(pipeline_test, extreme_segments_stay_defined_through_every_chain) {
    // Segments that reach the stages unclipped, across the whole 16-bit range.
    const segment extremes[] = {
        {INT16_MIN, INT16_MIN, INT16_MAX, INT16_MAX},
        {INT16_MAX, INT16_MIN, INT16_MIN, INT16_MAX},
        {INT16_MIN, 0, INT16_MAX, 1},
        {0, INT16_MAX, 1, INT16_MIN},
        {INT16_MAX, INT16_MAX, INT16_MIN, INT16_MAX},
        {-1, INT16_MIN, 0, INT16_MAX},
    };
    for (int16_t device_width : {int16_t{320}, int16_t{640}}) {
        use_device_width(device_width);
        for (int16_t style : {int16_t{0}, int16_t{3}, int16_t{6}}) {
            for (int16_t width : {int16_t{1}, int16_t{25}}) {
                package::set_line_style(style);
                package::set_line_width(width);
                for (const segment& s : extremes) {
                    EXPECT_FALSE(through_pipeline(s).empty()) << s;
                    EXPECT_GE(state.dash_left, 0);
                }
            }
        }
    }
}

}  // namespace
}  // namespace output_test
