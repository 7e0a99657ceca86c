// Data plotting: the style numbers as the package's attributes, curves and
// their breaks, labels and the default label, and the restored defaults.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/plot_data.h"
#include "tests/app/plot_fixture.h"

namespace {

using plot_test::lines;
using plot_test::texts;
using point = std::pair<double, double>;

class plot_data_test : public plot_test::plot_fixture {
protected:
    // Four colours, the whole screen, window 0..10 by 0..10.
    static void start_plot() { start("4", 0.0, 1.0, 0.0, 0.648, 0.0, 10.0, 0.0, 10.0); }

    // The world points at which draw_line was called (line ends, marker
    // centres), in order.
    static std::vector<point> drawn_at() {
        std::vector<point> at;
        for (const auto& l : lines) at.push_back({l.end_x, l.end_y});
        return at;
    }
    static std::vector<std::pair<std::string, point>> written() {
        std::vector<std::pair<std::string, point>> out;
        for (const auto& t : texts) out.push_back({t.text, {t.x, t.y}});
        return out;
    }
};

// The attributes a style number gives, once the setters have limited and
// masked them (four colours: dev_max_color 3).
TEST_F(plot_data_test, style_numbers_become_these_attributes) {
    struct style_case {
        int16_t style;
        bool markers;
        int16_t line_style, line_width, color, marker_type;
    };
    const style_case cases[] = {
        {1, false, 0, 1, 3, 0},    // the default: solid, one pixel, colour 3
        {213, false, 2, 2, 2, 0},  // width 2, colour 3 - 1, dash style 2
        {31, false, 0, 1, 0, 0},   // width 0 limited to 1, colour 3 - 3, solid
        {397, false, 6, 3, 2, 0},  // dash 7 limited to 6, colour 3 - 9 masked to 2
        {0, true, 0, 0, 3, 6},     // markers of type 6 in colour 3
        {-4, true, 0, 0, 3, 4},   {-25, true, 0, 0, 1, 5},  // colour 3 - 2
        {-10, true, 0, 0, 2, 1},                            // type 0 limited to 1, colour 3 - 1
    };
    for (const auto& c : cases) {
        SetUp();
        start_plot();
        set_points({{1, 1}, {5, 5}, {9, 1}});
        app::settings.curve_styles[0] = c.style;
        app::plot_data();
        ASSERT_FALSE(lines.empty()) << c.style;
        for (const auto& l : lines) {
            EXPECT_EQ(l.color, c.color) << c.style;
            if (c.markers) {
                EXPECT_EQ(l.marker_type, c.marker_type) << c.style;
            } else {
                EXPECT_EQ(l.line_style, c.line_style) << c.style;
                EXPECT_EQ(l.line_width, c.line_width) << c.style;
            }
        }
        // The defaults are back afterwards.
        EXPECT_EQ(package::state.line_width, 1) << c.style;
        EXPECT_EQ(package::state.line_style, 0) << c.style;
        EXPECT_EQ(driver::device.dev_color, 3) << c.style;
    }
}

TEST_F(plot_data_test, a_line_curve_starts_with_a_single_pixel_and_joins_every_point) {
    start_plot();
    set_points({{1, 1}, {5, 5}, {9, 1}});
    app::plot_data();
    EXPECT_EQ(drawn_at(), (std::vector<point>{{1, 1}, {5, 5}, {9, 1}}));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].x1, lines[0].x2);
    EXPECT_EQ(lines[0].y1, lines[0].y2);
}

TEST_F(plot_data_test, no_points_draw_nothing_and_set_the_defaults) {
    start_plot();
    set_points({});
    package::set_line_width(5);
    package::set_line_style(3);
    driver::set_color(1);
    app::plot_data();
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(package::state.line_width, 1);
    EXPECT_EQ(package::state.line_style, 0);
    EXPECT_EQ(driver::device.dev_color, 3);
}

// -b with -m 1 -3 on five points, a label on point 1: points 0 and 1 are
// joined and point 1 is labelled; points 2 to 4 are stars (type 3, three
// strokes each), not joined to point 1.
TEST_F(plot_data_test, a_break_after_a_label_begins_a_curve_with_the_next_style) {
    start_plot();
    set_points({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}, {{1, "peak"}});
    app::settings.break_after_label = 1;
    app::settings.curve_styles[0] = 1;
    app::settings.curve_styles[1] = -3;
    app::plot_data();
    EXPECT_EQ(drawn_at(), (std::vector<point>{{1, 1},
                                              {2, 2},
                                              {3, 3},
                                              {3, 3},
                                              {3, 3},
                                              {4, 4},
                                              {4, 4},
                                              {4, 4},
                                              {5, 5},
                                              {5, 5},
                                              {5, 5}}));
    for (std::size_t i = 2; i < lines.size(); ++i) EXPECT_EQ(lines[i].marker_type, 3) << i;
    EXPECT_EQ(written(), (std::vector<std::pair<std::string, point>>{{"peak", {2, 2}}}));
}

// More labelled stretches than styles given: the further curves take the
// remaining entries, 1 by default, each starting with a move.
TEST_F(plot_data_test, curves_beyond_the_styles_given_are_solid_lines) {
    start_plot();
    set_points({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}, {{1, "a"}, {3, "b"}});
    app::settings.break_after_label = 1;
    app::settings.curve_styles[0] = -3;
    app::plot_data();
    // Stars at points 0 and 1; then lines 2-3 and 4 alone, never 1-2 or 3-4.
    const std::vector<point> expected{{1, 1}, {1, 1}, {1, 1}, {2, 2}, {2, 2},
                                      {2, 2}, {3, 3}, {4, 4}, {5, 5}};
    EXPECT_EQ(drawn_at(), expected);
    ASSERT_EQ(lines.size(), expected.size());
    // The zero-length first line of each new curve is a single pixel.
    EXPECT_EQ(lines[6].x1, lines[6].x2);
    EXPECT_EQ(lines[8].x1, lines[8].x2);
}

TEST_F(plot_data_test, without_a_break_the_line_goes_on_from_a_labelled_point) {
    start_plot();
    set_points({{1, 1}, {2, 2}, {3, 5}, {4, 4}}, {{2, "top"}});
    app::plot_data();
    EXPECT_EQ(drawn_at(), (std::vector<point>{{1, 1}, {2, 2}, {3, 5}, {4, 4}}));
    EXPECT_EQ(written(), (std::vector<std::pair<std::string, point>>{{"top", {3, 5}}}));
}

TEST_F(plot_data_test, the_default_label_goes_to_every_point_without_its_own) {
    start_plot();
    set_points({{1, 1}, {2, 2}, {3, 3}}, {{1, "own"}});
    app::settings.default_label_given = 1;
    app::settings.default_label = "x";
    app::plot_data();
    EXPECT_EQ(written(), (std::vector<std::pair<std::string, point>>{
                             {"x", {1, 1}}, {"own", {2, 2}}, {"x", {3, 3}}}));
    EXPECT_EQ(drawn_at(), (std::vector<point>{{1, 1}, {2, 2}, {3, 3}}));
}

// Window clipping is on while the data are plotted: a label whose point
// lies outside the window is not written, nor one of blanks only.
TEST_F(plot_data_test, labels_outside_the_window_or_blank_are_not_written) {
    start_plot();
    set_points({{1, 1}, {12, 5}, {5, -3}, {6, 6}, {7, 7}},
               {{0, "in"}, {1, "right"}, {2, "below"}, {3, "  "}, {4, "also in"}});
    app::plot_data();
    EXPECT_EQ(written(),
              (std::vector<std::pair<std::string, point>>{{"in", {1, 1}}, {"also in", {7, 7}}}));
}

// Markers in the two-colour mode: every colour digit comes out as 0, the
// one colour the 1-bit drawer ignores.
TEST_F(plot_data_test, two_colours_mask_every_colour_to_0) {
    start("", 0.0, 1.0, 0.0, 0.648, 0.0, 10.0, 0.0, 10.0);
    set_points({{2, 2}, {8, 8}});
    app::settings.curve_styles[0] = -25;
    app::plot_data();
    ASSERT_FALSE(lines.empty());
    for (const auto& l : lines) EXPECT_EQ(l.color, 0);
    EXPECT_EQ(driver::device.dev_color, 0);
}

}  // namespace
