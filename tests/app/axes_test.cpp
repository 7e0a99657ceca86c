// The axes: tick positions and lengths, the grid styles, the retrace rule,
// log axes, and the numeric labels with their positions, recorded at the
// device's draw_line and dev_puts in world coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/axes.h"
#include "app/axis_scaling.h"
#include "tests/app/plot_fixture.h"

namespace {

using plot_test::lines;
using plot_test::texts;
using point = std::pair<double, double>;

class axes_test : public plot_test::plot_fixture {
protected:
    // The world end points of the lines drawn since the last clear.
    static std::vector<point> end_points() {
        std::vector<point> points;
        for (const auto& l : lines) points.push_back({l.end_x, l.end_y});
        return points;
    }

    static void expect_points(const std::vector<point>& actual, const std::vector<point>& expected,
                              double tolerance, const std::string& name) {
        ASSERT_EQ(actual.size(), expected.size()) << name;
        for (std::size_t i = 0; i < actual.size(); ++i) {
            EXPECT_NEAR(actual[i].first, expected[i].first, tolerance) << name << " point " << i;
            EXPECT_NEAR(actual[i].second, expected[i].second, tolerance) << name << " point " << i;
        }
    }

    // The along-axis positions of the end points that lie at offset from the
    // axis line at, in the coordinate across the axis.
    static std::vector<double> tips_at(double offset, bool vertical, double tolerance) {
        std::vector<double> along;
        for (const auto& l : lines) {
            double across = vertical ? l.end_x : l.end_y;
            if (std::fabs(across - offset) < tolerance)
                along.push_back(vertical ? l.end_y : l.end_x);
        }
        return along;
    }

    static void expect_near_all(const std::vector<double>& actual,
                                const std::vector<double>& expected, double tolerance) {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(actual[i], expected[i], tolerance) << "position " << i;
    }

    // The 640-pixel default layout with numbers on and no title, and the
    // window 0 to 8 by 0 to 100.
    static void start_reference_layout() {
        start("", 0.1125, 1.0, 0.03888, 0.648, 0.0, 8.0, 0.0, 100.0);
    }
};

// Reference figures for the 0..8 by 0..100 window in a viewport of
// 0.8875 by 0.60912 NDC, written rounded to six digits.
constexpr double tick_dx = 0.0970296;
constexpr double tick_dy = 1.76717;
constexpr double cell_dx = 0.112676;
constexpr double cell_dy = 6.56685;

TEST_F(axes_test, the_reference_layout_scales_to_0_8_by_0_100) {
    start_reference_layout();
    EXPECT_EQ(app::x_axis.min, 0.0);
    EXPECT_EQ(app::x_axis.max, 8.0);
    EXPECT_EQ(app::x_axis.n_major, 4);
    EXPECT_EQ(app::x_axis.n_minor, 8);
    EXPECT_EQ(app::y_axis.n_major, 5);
    EXPECT_EQ(app::y_axis.n_minor, 10);
}

TEST_F(axes_test, frame_ticks_of_the_reference_layout) {
    start_reference_layout();
    app::draw_axes(1, 1, 0.8875, 0.60912);
    // Bottom axis: no tick at 0, a tick at every minor position 1 .. 8, and
    // at 2, 4, 6, 8 the tick continued to twice the length (a major tick is
    // the last minor tick of its interval continued).
    const std::vector<double> every_x{1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<double> major_x{2, 4, 6, 8};
    expect_near_all(tips_at(tick_dy, false, 1e-4), every_x, 1e-9);
    expect_near_all(tips_at(2 * tick_dy, false, 1e-4), major_x, 1e-9);
    // Top axis: the same, pointing down.
    expect_near_all(tips_at(100 - tick_dy, false, 1e-4), every_x, 1e-9);
    expect_near_all(tips_at(100 - 2 * tick_dy, false, 1e-4), major_x, 1e-9);
    // Left axis: every 10, majors every 20; right axis pointing left.
    const std::vector<double> every_y{10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    const std::vector<double> major_y{20, 40, 60, 80, 100};
    expect_near_all(tips_at(tick_dx, true, 1e-5), every_y, 1e-9);
    expect_near_all(tips_at(2 * tick_dx, true, 1e-5), major_y, 1e-9);
    expect_near_all(tips_at(8 - tick_dx, true, 1e-5), every_y, 1e-9);
    expect_near_all(tips_at(8 - 2 * tick_dx, true, 1e-5), major_y, 1e-9);
}

TEST_F(axes_test, labels_of_the_reference_layout) {
    start_reference_layout();
    app::draw_axes(1, 1, 0.8875, 0.60912);
    // Vertical axis from the top down, from cell_dy below the top edge to
    // the bottom edge, each ending one cell left of the left edge;
    // horizontal axis 1.5 cell_dy below the bottom edge, each ending at its
    // tick.
    double p_step = (100 - cell_dy) / 5;
    struct label {
        const char* text;
        double x, y;
    };
    const label expected[] = {
        {"100", -4 * cell_dx, 93.4331},
        {"80", -3 * cell_dx, 93.4331 - p_step},
        {"60", -3 * cell_dx, 93.4331 - 2 * p_step},
        {"40", -3 * cell_dx, 93.4331 - 3 * p_step},
        {"20", -3 * cell_dx, 93.4331 - 4 * p_step},
        {"0", -2 * cell_dx, 0.0},
        {"0", 0 - cell_dx, -9.85028},
        {"2", 2 - cell_dx, -9.85028},
        {"4", 4 - cell_dx, -9.85028},
        {"6", 6 - cell_dx, -9.85028},
        {"8", 8 - cell_dx, -9.85028},
    };
    ASSERT_EQ(texts.size(), std::size(expected));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].text, expected[i].text) << i;
        EXPECT_NEAR(texts[i].x, expected[i].x, 1e-5) << expected[i].text;
        EXPECT_NEAR(texts[i].y, expected[i].y, 1e-4) << expected[i].text;
    }
    EXPECT_NEAR(texts[0].x, -0.450704, 1e-6);
    // The labels lie outside the window: clipping was off for them, and is
    // on again afterwards.
    EXPECT_EQ(package::state.window_clipping, 1);
}

// The major length each of the four axes receives, by grid style, as an
// offset of the major stroke's end from the axis line.
TEST_F(axes_test, major_lengths_by_grid_style) {
    struct grid_case {
        int grid;
        double left, top, bottom, right;
    };
    const grid_case cases[] = {
        {1, 2 * tick_dx, -2 * tick_dy, 2 * tick_dy, -2 * tick_dx},
        {2, 8, 0, 100, 0},
        {3, 8, 0, 0, -8},
        {-1, 8, 0, 0, -8},
    };
    for (const auto& c : cases) {
        SetUp();
        start_reference_layout();
        package::set_window_clipping(0);  // every stroke reaches draw_line
        app::draw_axes(0, c.grid, 0.8875, 0.60912);
        // With no retrace, an interval of two minor ticks draws five lines:
        // axis, tick, axis, tick, major. Left 5 intervals, top 4, bottom 4,
        // right 5.
        ASSERT_EQ(lines.size(), 25u + 20u + 20u + 25u) << c.grid;
        struct axis_part {
            std::size_t first, count;
            bool vertical;
            double at, major;
        };
        double inset_x = tick_dx * 1e-7, inset_y = tick_dy * 1e-7;
        const axis_part parts[] = {
            {0, 25, true, inset_x, c.left},
            {25, 20, false, 100 - inset_y, c.top},
            {45, 20, false, inset_y, c.bottom},
            {65, 25, true, 8 - inset_x, c.right},
        };
        for (const auto& part : parts) {
            for (std::size_t i = part.first + 4; i < part.first + part.count; i += 5) {
                const auto& l = lines[i];
                double offset = (part.vertical ? l.end_x : l.end_y) - part.at;
                EXPECT_NEAR(offset, part.major, 1e-4) << "grid " << c.grid << " line " << i;
            }
        }
    }
}

TEST_F(axes_test, grid_style_0_draws_nothing_and_no_numbers_write_no_labels) {
    start_reference_layout();
    app::draw_axes(1, 0, 0.8875, 0.60912);
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(texts.empty());
    package::set_window_clipping(0);
    app::draw_axes(0, 1, 0.8875, 0.60912);
    EXPECT_FALSE(lines.empty());
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(package::state.window_clipping, 0) << "window clipping is not touched";
}

// A linear axis of two major intervals of two minor ones, 0 to 4 at y 0,
// minor ticks 1 high and major ticks 2.
TEST_F(axes_test, linear_axis_strokes_with_and_without_retrace) {
    struct retrace_case {
        int16_t retrace;
        std::vector<point> ends;
    };
    const retrace_case cases[] = {
        {0, {{1, 0}, {1, 1}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}, {4, 0}, {4, 1}, {4, 2}}},
        // Back along every tick but the last, instead of a move.
        {1,
         {{0, 0},
          {1, 0},
          {1, 1},
          {1, 0},
          {2, 0},
          {2, 1},
          {2, 2},
          {2, 0},
          {3, 0},
          {3, 1},
          {3, 0},
          {4, 0},
          {4, 1},
          {4, 2}}},
    };
    for (const auto& c : cases) {
        SetUp();
        start("4", 0.0, 1.0, 0.0, 0.648, 0.0, 4.0, 0.0, 4.0);
        package::set_window_clipping(0);
        driver::device.dev_retrace = c.retrace;
        app::draw_x_axis(0, 4, 0, 2, 4, 0, 1, 2);
        expect_points(end_points(), c.ends, 1e-12, "x axis, retrace " + std::to_string(c.retrace));
        // The vertical axis is the same with the coordinates exchanged.
        lines.clear();
        app::draw_y_axis(0, 4, 0, 2, 4, 0, 1, 2);
        std::vector<point> swapped;
        for (const auto& [p, q] : c.ends) swapped.push_back({q, p});
        expect_points(end_points(), swapped, 1e-12, "y axis, retrace " + std::to_string(c.retrace));
    }
}

TEST_F(axes_test, log_axis_with_minor_ticks_at_2_to_9_times_each_power_of_ten) {
    start("4", 0.0, 1.0, 0.0, 0.648, 0.0, 3.0, 0.0, 1.0, true, 1, 0);
    package::set_window_clipping(0);
    app::draw_x_axis(0, 3, 1, 3, 27, 0, 1, 2);
    const double offsets[] = {0.301, 0.477, 0.602, 0.699, 0.778, 0.845, 0.903, 0.954, 1.000};
    std::vector<double> minors;
    for (int decade = 0; decade < 3; ++decade)
        for (double o : offsets) minors.push_back(decade + o);
    std::vector<double> tips = tips_at(1, false, 1e-12);
    ASSERT_EQ(tips.size(), minors.size());
    for (std::size_t i = 0; i < tips.size(); ++i) EXPECT_NEAR(tips[i], minors[i], 1e-9) << i;
    std::vector<double> majors = tips_at(2, false, 1e-12);
    ASSERT_EQ(majors.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(majors[k], k + 1.0, 1e-9);
}

TEST_F(axes_test, log_axis_of_more_than_10_decades_has_a_major_tick_per_decade_only) {
    app::x_axis = app::scale_axis(-0.3, 12.2, 6, 1);
    start("4", 0.0, 1.0, 0.0, 0.648, -0.3, 12.2, 0.0, 1.0, true, 1, 0);
    package::set_window_clipping(0);
    app::draw_x_axis(app::x_axis.min, app::x_axis.max, 1, app::x_axis.n_major, app::x_axis.n_minor,
                     0, 1, 2);
    std::vector<point> expected;
    for (int x = 0; x <= 13; ++x) {
        expected.push_back({x, 0});
        expected.push_back({x, 2});
    }
    expect_points(end_points(), expected, 1e-9, "-1 .. 13");
}

TEST_F(axes_test, log_labels_are_powers_of_ten) {
    start("4", 0.225, 1.0, 0.03888, 0.648, 0.0, 3.0, -2.0, 1.0, true, 1, 1);
    app::draw_axes(1, 1, 0.775, 0.60912);
    std::vector<std::string> written;
    for (const auto& t : texts) written.push_back(t.text);
    EXPECT_EQ(written,
              (std::vector<std::string>{"1e1", "1e0", "1e-1", "1e-2", "1e0", "1e1", "1e2", "1e3"}));
}

// Data from 0.11 to 0.2 lie in the decade below 1: the top limit is the
// ceiling of a small negative logarithm, minus zero, and its label is the
// power of ten 1e0.
TEST_F(axes_test, the_decade_of_exponent_minus_zero_is_labelled_1e0) {
    start("4", 0.225, 1.0, 0.03888, 0.648, 0.0, 3.0, std::log10(0.11), std::log10(0.2), true, 1, 1);
    ASSERT_TRUE(std::signbit(app::y_axis.max) && app::y_axis.max == 0.0)
        << "the case must reach the exponent minus zero";
    app::draw_axes(1, 1, 0.775, 0.60912);
    std::vector<std::string> written;
    for (const auto& t : texts) written.push_back(t.text);
    EXPECT_EQ(written, (std::vector<std::string>{"1e0", "1e-1", "1e0", "1e1", "1e2", "1e3"}));
}

// Label values are accumulated by repeated addition: an axis whose limit is
// a hair off a whole step reaches its zero tick a hair below zero.
TEST_F(axes_test, a_zero_tick_a_hair_below_zero_is_labelled_0) {
    const double lo = -400.0, hi = 799.9999999999999;
    double v = hi;
    for (int i = 0; i < 4; ++i) v = v - (hi - lo) / 6;
    char plain[32];
    std::snprintf(plain, sizeof plain, "%0.0f", v);
    ASSERT_STREQ(plain, "-0") << "the case must reach zero from below";

    start("4", 0.225, 1.0, 0.03888, 0.648, lo, hi, lo, hi);
    for (app::axis* a : {&app::x_axis, &app::y_axis}) *a = {lo, hi, 0, 6, 12};
    package::set_window(lo, hi, lo, hi);
    package::make_view_transformation();
    app::draw_axes(1, 1, 0.775, 0.60912);
    std::vector<std::string> written;
    for (const auto& t : texts) written.push_back(t.text);
    EXPECT_EQ(written, (std::vector<std::string>{"800", "600", "400", "200", "0", "-200", "-400",
                                                 "-400", "-200", "0", "200", "400", "600", "800"}));
}

// A viewport of no width or no height: nothing is divided by its extent,
// and every point handed to the package is a number.
TEST_F(axes_test, a_viewport_without_width_or_height_gives_finite_points) {
    struct flat_case {
        const char* name;
        double vp_xmin, vp_xmax, vp_ymin, vp_ymax;
    };
    const flat_case cases[] = {
        {"no width", 0.5, 0.5, 0.1, 0.6},
        {"no height", 0.2, 0.8, 0.3, 0.3},
        {"neither", 0.4, 0.4, 0.2, 0.2},
    };
    for (const auto& c : cases) {
        SetUp();
        start("4", c.vp_xmin, c.vp_xmax, c.vp_ymin, c.vp_ymax, 0.0, 8.0, 0.0, 100.0);
        app::draw_axes(1, 1, c.vp_xmax - c.vp_xmin, c.vp_ymax - c.vp_ymin);
        EXPECT_FALSE(texts.empty()) << c.name;
        for (const auto& l : lines) {
            EXPECT_TRUE(std::isfinite(l.end_x) && std::isfinite(l.end_y)) << c.name;
        }
        for (const auto& t : texts) {
            EXPECT_TRUE(std::isfinite(t.x) && std::isfinite(t.y)) << c.name << " " << t.text;
        }
    }
}

// On the screen: the frame lies on the device clip window's left and top
// edges and on the last pixels inside its right and bottom edges, and the
// ticks point inward.
TEST_F(axes_test, frame_on_the_screen_without_numbers) {
    start("4", 0.0, 1.0, 0.0, 0.648, 0.0, 8.0, 0.0, 100.0, false);
    app::draw_axes(0, 1, 1.0, 0.648);
    const platform::screen_image image = screen();
    ASSERT_EQ(image.width, 320);
    auto lit = [&](int x, int y) {
        return image.index[static_cast<std::size_t>(y * 320 + x)] != 0;
    };
    // Device clip window 0..319 by 0..199. The viewport's right and bottom
    // edges fall on the whole numbers 319 and 199, so the right and bottom
    // axes, a hair inside, are on 318 and 198; the top and bottom axes run
    // on to x = 8, column 319, where their last major ticks stand (7.3
    // pixels long).
    for (int y = 0; y < 200; ++y) {
        EXPECT_EQ(lit(0, y), y <= 198) << y;
        EXPECT_EQ(lit(318, y), y <= 198) << y;
        EXPECT_EQ(lit(319, y), y <= 7 || (y >= 191 && y <= 198)) << y;
    }
    for (int x = 0; x < 320; ++x) {
        EXPECT_TRUE(lit(x, 0)) << x;
        EXPECT_TRUE(lit(x, 198)) << x;
        EXPECT_FALSE(lit(x, 199)) << x;
    }
    // Bottom axis ticks at x = 1 .. 7: device x = 319 / 8 * x, truncated;
    // two rows above the axis only ticks are lit.
    std::vector<int> expected;
    for (int x = 1; x <= 7; ++x) expected.push_back(static_cast<int>(319.0 / 8 * x));
    std::vector<int> found;
    for (int x = 1; x < 318; ++x)
        if (lit(x, 196)) found.push_back(x);
    EXPECT_EQ(found, expected);
    // Only the majors reach 6 rows up (a minor tick is 1 % of the
    // viewport's diagonal, 3.7 pixels here).
    found.clear();
    for (int x = 1; x < 318; ++x)
        if (lit(x, 192)) found.push_back(x);
    EXPECT_EQ(found, (std::vector<int>{expected[1], expected[3], expected[5]}));
}

}  // namespace
