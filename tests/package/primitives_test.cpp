// The output primitives: move_abs_3, line_abs_3 with its homogeneous
// clipping, the polyline and polygon forms, and lines whose device ends lie
// far beyond the 16-bit range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "package/package.h"
#include "viewing_fixture.h"

namespace viewing_test {
namespace {

using package::state;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Lines reach a recording draw_line through the real pipeline; the view
// maps world x, y straight onto the device.
class primitives : public viewing_fixture {
protected:
    void SetUp() override {
        viewing_fixture::SetUp();
        record_draw_line();
    }
};

TEST_F(primitives, move_transforms_with_two_rows_unless_w_is_needed) {
    const double rot[3][4] = {{1, 2, 3, 4}, {-1, 0.5, 0, 10}, {0, 0, 2, 1}};
    std::copy(&rot[0][0], &rot[0][0] + 12, &state.rot[0][0]);
    state.tcp_w = 7;
    package::move_abs_3(1, 2, 3);
    EXPECT_EQ(state.tcp_x, 1 + 4 + 9 + 4.0);
    EXPECT_EQ(state.tcp_y, -1 + 1 + 0 + 10.0);
    EXPECT_EQ(state.tcp_w, 7.0);  // not evaluated while w_needed is 0
    EXPECT_EQ(state.dcp_x, 18);
    EXPECT_EQ(state.dcp_y, 10);
    package::set_front_clipping(1);
    package::move_abs_3(1, 2, 3);
    EXPECT_EQ(state.tcp_w, 7.0);
    package::set_front_clipping(0);

    // Under perspective projection the device position is left as it was.
    package::set_perspective(0, 0, 1);
    package::move_abs_3(-5, -5, 0.5);
    EXPECT_EQ(state.tcp_w, 2.0);
    EXPECT_EQ(state.dcp_x, 18);
    EXPECT_EQ(state.dcp_y, 10);
}

// Each line starts at exactly the device position the previous move or line
// left, truncated once.
TEST_F(primitives, lines_run_on_from_the_previous_device_position) {
    package::move_abs_3(1.7, 2.2, 0);
    package::line_abs_3(10.9, 20.5, 0);
    package::line_abs_3(30.1, -5.9, 0);
    package::move_abs_3(-3.5, 4, 0);
    package::line_abs_3(-3.5, 4, 0);
    EXPECT_EQ(calls, (stage_calls{{1, 2, 10, 20}, {10, 20, 30, -5}, {-3, 4, -3, 4}}));

    calls.clear();
    set_clip_window(0, 20, 0, 20);
    package::set_window_clipping(1);
    package::move_abs_3(5.5, 5.5, 0);
    package::line_abs_3(30.5, 5.5, 0);
    package::line_abs_3(15.2, 15.8, 0);
    // The second is put in x order for the right edge, where y = (5 * 5 + 10
    // * 15) / 15 = 11 (11.7), and back in y order for the top and bottom.
    EXPECT_EQ(calls, (stage_calls{{5, 5, 20, 5}, {20, 11, 15, 15}}));
    EXPECT_EQ(state.ends_swapped, 0);
}

// A window change between two lines shows only after the next
// transformation.
TEST_F(primitives, setters_act_on_lines_only_through_the_next_transformation) {
    package::make_view_transformation();
    record_draw_line();
    package::move_abs_3(0, 0, 0);
    package::line_abs_3(0.5, 0.5, 0);
    package::set_window(0, 2, 0, 2);
    package::line_abs_3(1, 1, 0);
    package::make_view_transformation();
    record_draw_line();
    package::line_abs_3(1, 0, 0);
    EXPECT_EQ(calls, (stage_calls{{0, 199, 103, 99}, {103, 99, 206, 0}, {0, 199, 103, 199}}));
}

// Parallel projection with depth clipping: W is the depth along the normal,
// here world z, against the front limit 0 and the back limit 1.
TEST_F(primitives, parallel_depth_clipping_cuts_in_homogeneous_space) {
    package::make_view_transformation();
    record_draw_line();
    struct depth_case {
        const char* what;
        int16_t front, back;
        double z1, z2;
        stage_calls drawn;
    };
    const depth_case cases[] = {
        {"both in front of the front limit", 1, 0, -1, -2, {}},
        // From (0, 0, -1) to (1, 1, 1) the front limit z = 0 is crossed at
        // (0.5, 0.5): device (103.356, 99.5).
        {"crossing the front limit", 1, 0, -1, 1, {{103, 99, 206, 0}}},
        {"behind the back limit", 0, 1, 2, 3, {}},
        // From (0, 0, 0) to (1, 1, 3) the back limit is crossed at
        // (1/3, 1/3): device (68.904, 132.67).
        {"crossing the back limit", 0, 1, 0, 3, {{0, 199, 68, 132}}},
        {"inside both", 1, 1, 0.5, 0.25, {{0, 199, 206, 0}}},
    };
    for (const depth_case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        package::set_front_clipping(c.front);
        package::set_back_clipping(c.back);
        package::move_abs_3(0, 0, c.z1);
        package::line_abs_3(1, 1, c.z2);
        EXPECT_EQ(calls, c.drawn);
        EXPECT_EQ(state.cp_z, c.z2);  // the position moves, drawn or not
    }
}

// Centre of projection 5 in front of vrp: W = 1 - 0.2 z, 0 at z = 5.
class perspective_lines : public primitives {
protected:
    void SetUp() override {
        primitives::SetUp();
        package::set_perspective(0, 0, 5);
        package::make_view_transformation();
        record_draw_line();
    }
};

TEST_F(perspective_lines, in_front_of_the_eye_lines_are_divided) {
    package::move_abs_3(0.5, 0.5, 0);
    package::line_abs_3(0.5, 0.5, -5);  // halfway towards the window origin
    EXPECT_EQ(calls, (stage_calls{{103, 99, 51, 149}}));
}

TEST_F(perspective_lines, without_window_clipping_a_line_reaching_the_eye_is_not_drawn) {
    package::move_abs_3(0.5, 0.5, 0);
    package::line_abs_3(0.5, 0.5, 5);
    package::line_abs_3(0.5, 0.5, 10);
    package::line_abs_3(0.5, 0.5, 0);
    EXPECT_EQ(calls, stage_calls{});
    EXPECT_EQ(state.cp_z, 0.0);
}

// A line from z = 0 through the eye plane: on the screen it runs from
// device (103.356, 99.5) away from the window origin (0, 199), leaving the
// viewport (x 0..206, y 0..199) where x reaches 206. The side planes bound
// that rectangle, so the whole visible part is drawn, either way round.
TEST_F(perspective_lines, side_planes_keep_all_that_can_be_seen) {
    package::set_window_clipping(1);
    package::move_abs_3(0.5, 0.5, 0);
    package::line_abs_3(0.5, 0.5, 10);
    package::line_abs_3(0.5, 0.5, 0);
    ASSERT_EQ(calls.size(), 2u);
    for (const stage_call& c : calls) {
        const bool forward = c.x1 == 103;
        const int16_t near_x = forward ? c.x1 : c.x2, near_y = forward ? c.y1 : c.y2;
        const int16_t far_x = forward ? c.x2 : c.x1, far_y = forward ? c.y2 : c.y1;
        EXPECT_EQ(near_x, 103);
        EXPECT_EQ(near_y, 99);
        // Where x = 206 the line is at y = 199 - 99.5 * 206 / 103.356.
        EXPECT_NEAR(far_x, 206, 1);
        EXPECT_NEAR(far_y, 199 - 99.5 * 206 / 103.356, 1);
    }
}

// With back clipping the divide is reached without testing W > 0; an end
// exactly at the depth of the centre of projection has no device point.
TEST_F(perspective_lines, with_back_clipping_an_end_at_the_eye_is_not_drawn) {
    package::set_window_depth(-10, 10);
    package::set_back_clipping(1);
    package::make_view_transformation();
    record_draw_line();
    package::move_abs_3(0.5, 0.5, 0);
    package::line_abs_3(0.5, 0.5, 5);
    EXPECT_EQ(state.tcp_w, 0.0);
    package::line_abs_3(0.5, 0.5, 0);
    EXPECT_EQ(calls, stage_calls{});
    package::line_abs_3(0.5, 0.5, -5);
    EXPECT_EQ(calls, (stage_calls{{103, 99, 51, 149}}));
}

// ------------------------------------------------------- polylines, polygons

const double xs[] = {10, 20, 20.5};
const double ys[] = {1, 2, 30.9};
const double zs[] = {0, 0, 0};

struct trace_case {
    const char* what;
    std::function<void()> draw;
    stage_calls drawn;
    double end_x, end_y;
};

// From a current position of (5, 5, 0).
TEST_F(primitives, polyline_and_polygon_forms) {
    const trace_case cases[] = {
        {"polyline abs 3",
         [] { package::polyline_abs_3(xs, ys, zs, 3); },
         {{10, 1, 20, 2}, {20, 2, 20, 30}},
         20.5,
         30.9},
        {"polyline abs 2",
         [] { package::polyline_abs_2(xs, ys, 3); },
         {{10, 1, 20, 2}, {20, 2, 20, 30}},
         20.5,
         30.9},
        {"polygon abs 3",
         [] { package::polygon_abs_3(xs, ys, zs, 3); },
         {{10, 1, 20, 2}, {20, 2, 20, 30}, {20, 30, 10, 1}},
         10,
         1},
        {"polygon abs 2",
         [] { package::polygon_abs_2(xs, ys, 3); },
         {{10, 1, 20, 2}, {20, 2, 20, 30}, {20, 30, 10, 1}},
         10,
         1},
        {"polyline with one point only moves",
         [] { package::polyline_abs_3(xs, ys, zs, 1); },
         {},
         10,
         1},
        {"polygon with one point draws a dot",
         [] { package::polygon_abs_2(xs, ys, 1); },
         {{10, 1, 10, 1}},
         10,
         1},
        {"polyline count 0", [] { package::polyline_abs_3(xs, ys, zs, 0); }, {}, 5, 5},
        {"polygon count -1", [] { package::polygon_abs_3(xs, ys, zs, -1); }, {}, 5, 5},
        {"relative 2-D polygon count 0", [] { package::polygon_rel_2(xs, ys, 0); }, {}, 5, 5},
        // Offsets (0,0,0), (1,0,0), (1,1,0) visit (5,5), (6,5), (6,6).
        {"polyline rel 3",
         [] {
             const double dx[] = {0, 1, 1}, dy[] = {0, 0, 1}, dz[] = {0, 0, 0};
             package::polyline_rel_3(dx, dy, dz, 3);
         },
         {{5, 5, 6, 5}, {6, 5, 6, 6}},
         6,
         6},
        {"polygon rel 3",
         [] {
             const double dx[] = {1, 4, 4}, dy[] = {1, 1, 4}, dz[] = {0, 0, 0};
             package::polygon_rel_3(dx, dy, dz, 3);
         },
         {{6, 6, 9, 6}, {9, 6, 9, 9}, {9, 9, 6, 6}},
         6,
         6},
        // The 2-D relative forms also take every offset from the position
        // at entry, not from the previous vertex.
        {"polyline rel 2",
         [] {
             const double dx[] = {0, 5, 5}, dy[] = {0, 0, 5};
             package::polyline_rel_2(dx, dy, 3);
         },
         {{5, 5, 10, 5}, {10, 5, 10, 10}},
         10,
         10},
        {"polygon rel 2",
         [] {
             const double dx[] = {0, 5, 5}, dy[] = {0, 0, 5};
             package::polygon_rel_2(dx, dy, 3);
         },
         {{5, 5, 10, 5}, {10, 5, 10, 10}, {10, 10, 5, 5}},
         5,
         5},
    };
    for (const trace_case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        package::move_abs_3(5, 5, 0);
        c.draw();
        EXPECT_EQ(calls, c.drawn);
        EXPECT_EQ(state.cp_x, c.end_x);
        EXPECT_EQ(state.cp_y, c.end_y);
    }
}

// The 2-D forms keep the current z, which here moves the points.
TEST_F(primitives, two_dimensional_forms_take_z_from_the_current_position) {
    state.rot[0][2] = 100;  // device x = world x + 100 z
    package::move_abs_3(0, 0, 0.5);
    package::polyline_abs_2(xs, ys, 2);
    const double dx[] = {1, 2}, dy[] = {0, 0};
    package::polyline_rel_2(dx, dy, 2);
    EXPECT_EQ(calls, (stage_calls{{60, 1, 70, 2}, {71, 2, 72, 2}}));
    EXPECT_EQ(state.cp_z, 0.5);
}

// ------------------------------------------ lines far beyond the 16-bit range

struct far_case {
    const char* what;
    double x1, y1, x2, y2;
    stage_calls drawn;  // ends compared in either order
};

bool same_segments(const stage_calls& got, const stage_calls& want) {
    if (got.size() != want.size()) return false;
    for (size_t i = 0; i < got.size(); ++i) {
        const stage_call& g = got[i];
        const stage_call reversed{g.x2, g.y2, g.x1, g.y1};
        if (!(g == want[i]) && !(reversed == want[i])) return false;
    }
    return true;
}

// Lines whose true course crosses the window at whole pixels: what is drawn
// is exactly the part of the true line within the window (x 0..319,
// y 0..199), as if it had been given from in-range ends. The slanted ones
// run 2^18 in x, so that their crossings with the stage box are exact in
// binary and truncation cannot tip a whole pixel either way.
TEST_F(primitives, far_lines_are_drawn_where_the_true_line_runs) {
    set_clip_window(0, 319, 0, 199);
    package::set_window_clipping(1);
    const far_case cases[] = {
        {"horizontal", -100000, 50, 100000, 50, {{0, 50, 319, 50}}},
        {"horizontal, half a pixel down", -100000, 50.5, 100000, 50.5, {{0, 50, 319, 50}}},
        {"vertical", 100, -1e6, 100, 1e6, {{100, 0, 100, 199}}},
        {"y = x + 20", -81920, -81900, 180224, 180244, {{0, 20, 179, 199}}},
        {"y = 150 - x", -81920, 82070, 180224, -180074, {{0, 150, 150, 0}}},
        {"y = x / 2 + 10, from far off", -3e7, -1.5e7 + 10, 318, 169, {{0, 10, 318, 169}}},
        {"one end in range keeps its truncation", 100.7, 100.2, 1e6, 100.2, {{100, 100, 319, 100}}},
        {"misses the box", -1e6, -1e6, -1e6, 1e6, {}},
        {"misses the window", -1e6, 500, 1e6, 500, {}},
        {"ends at the limits of double", -1.7e308, 50, 1.7e308, 50, {{0, 50, 319, 50}}},
    };
    for (const far_case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        package::move_abs_3(c.x1, c.y1, 0);
        package::line_abs_3(c.x2, c.y2, 0);
        EXPECT_TRUE(same_segments(calls, c.drawn)) << testing::PrintToString(calls);
    }
}

// The dash and wide-line stages work on the part cut to the stage box, so
// their pieces lie on the true line too. (The dash phase runs on from
// where it stood, over the cut part only.)
TEST_F(primitives, dashes_and_wide_copies_of_far_lines_lie_on_the_true_line) {
    set_clip_window(0, 319, 0, 199);
    package::set_window_clipping(1);
    package::set_line_style(1);
    package::move_abs_3(-81920, -81900, 0);  // y = x + 20
    package::line_abs_3(180224, 180244, 0);
    ASSERT_GT(calls.size(), 5u);
    for (const stage_call& c : calls) {
        EXPECT_EQ(c.y1 - c.x1, 20) << c;
        EXPECT_EQ(c.y2 - c.x2, 20) << c;
        EXPECT_TRUE(c.x1 >= 0 && c.x2 <= 179) << c;
    }

    calls.clear();
    package::set_line_width(3);
    package::move_abs_3(-1e6, 50.5, 0);
    package::line_abs_3(1e6, 50.5, 0);
    ASSERT_FALSE(calls.empty());
    for (const stage_call& c : calls) {
        EXPECT_EQ(c.y1, c.y2) << c;
        EXPECT_TRUE(c.y1 >= 50 && c.y1 <= 52) << c;  // rows 52, 51 and 50, as for y = 50
        EXPECT_TRUE(c.x1 >= 0 && c.x1 <= 319 && c.x2 >= 0 && c.x2 <= 319) << c;
    }
}

// Lines whose ends fit the stage box take the integer path unchanged, even
// far off the screen and with window clipping off.
TEST_F(primitives, lines_within_the_stage_box_reach_the_stages_as_truncated) {
    package::move_abs_3(-16384.9, 16383.9, 0);
    package::line_abs_3(16383.5, -16384.5, 0);
    EXPECT_EQ(calls, (stage_calls{{-16384, 16383, 16383, -16384}}));
    // Beyond it, the stages receive the part inside the box only.
    calls.clear();
    package::move_abs_3(-20000, 7, 0);
    package::line_abs_3(20000, 7, 0);
    EXPECT_EQ(calls, (stage_calls{{-16384, 7, 16383, 7}}));
}

// A NaN or infinite end has no place on the device: the line to it and the
// line from it are not drawn; the next line from a finite point is.
TEST_F(primitives, lines_to_or_from_non_finite_points_are_not_drawn) {
    for (const double bad : {nan, inf, -inf}) {
        SCOPED_TRACE(bad);
        for (const int16_t clipping : {0, 1}) {
            calls.clear();
            set_clip_window(0, 319, 0, 199);
            package::set_window_clipping(clipping);
            package::move_abs_3(10, 10, 0);
            package::line_abs_3(bad, 20, 0);
            package::line_abs_3(30, 30, 0);
            package::line_abs_3(40, bad, 0);
            package::line_abs_3(20, 20, bad);  // z reaches x and y through rot
            package::line_abs_3(50, 50, 0);
            package::line_abs_3(60, 60, 0);
            EXPECT_EQ(calls, (stage_calls{{50, 50, 60, 60}}));
        }
    }
}

// Random lines through the real 2-bit drawer against a plain reference,
// each drawn once from ends far beyond the 16-bit range and once from ends
// a few hundred pixels off the screen, which take the integer path
// unchanged. The integer clip truncates at every edge it cuts, so even the
// in-range drawing strays up to about 1.8 pixels from the pixels the true
// line covers; the far drawing is held to the same bound: every lit pixel
// within 2 pixels of them, and every column (for steep lines, row) that the
// true line crosses well inside the window has a lit pixel.
TEST_F(primitives, far_lines_through_the_drawer_follow_the_true_line) {
    driver::device.draw_line = driver::draw_2bit;
    package::set_window_clipping(1);
    set_clip_window(0, 319, 0, 199);
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) & 0xFFFF) / 65536.0;
    };
    for (int line = 0; line < 300; ++line) {
        // A point on the screen and a direction through it.
        const double px = 20 + 280 * next(), py = 20 + 160 * next();
        const double angle = 6.283185307179586 * next();
        const double dx = std::cos(angle), dy = std::sin(angle);
        const double far1 = 5e4 + 1e6 * next(), far2 = 5e4 + 1e6 * next();
        const double near1 = 400 + 400 * next(), near2 = 400 + 400 * next();
        for (const auto& [reach1, reach2] : {std::pair{far1, far2}, std::pair{near1, near2}}) {
            SCOPED_TRACE(testing::Message() << "line " << line << ", reach " << reach1);
            std::fill_n(platform::frame_buffer(), platform::frame_buffer_size, uint8_t{0});
            package::move_abs_3(px - reach1 * dx, py - reach1 * dy, 0);
            package::line_abs_3(px + reach2 * dx, py + reach2 * dy, 0);

            const bool steep = std::fabs(dy) > std::fabs(dx);
            // The true line's minor coordinate where the major one is m.
            const auto minor_at = [&](double m) {
                return steep ? px + (m - py) * dx / dy : py + (m - px) * dy / dx;
            };
            const int major_end = steep ? 199 : 319, minor_end = steep ? 319 : 199;
            for (int m = 0; m <= major_end; ++m) {
                // Column (row) m covers [m, m + 1); over it the true line
                // takes the minor range [lo, hi].
                const double a = minor_at(m), b = minor_at(m + 1);
                const double lo = std::min(a, b), hi = std::max(a, b);
                bool any = false;
                for (int k = 0; k <= minor_end; ++k) {
                    const bool lit = steep ? pixel_2bit(k, m) != 0 : pixel_2bit(m, k) != 0;
                    if (!lit) continue;
                    any = true;
                    ASSERT_TRUE(k + 3 > lo && k - 2 < hi)
                        << "pixel " << k << " at " << m << ", true " << lo << ".." << hi;
                }
                if (lo >= 2 && hi < minor_end - 2) {
                    EXPECT_TRUE(any) << "nothing at " << m;
                }
            }
        }
    }
}

}  // namespace
}  // namespace viewing_test
