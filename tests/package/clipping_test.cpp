// Clipping: a segment against one homogeneous plane, a device segment
// against the device clip window, and the point visibility test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "package/package.h"
#include "viewing_fixture.h"

namespace viewing_test {
namespace {

using package::clip_plane;
using package::homogeneous_point;
using package::state;

constexpr clip_plane near_half{0, 0, 1, 0.5};  // inside when W >= 0.5
constexpr clip_plane far_one{0, 0, -1, -1};    // inside when W <= 1

struct plane_case {
    const char* what;
    clip_plane plane;
    homogeneous_point a, b;
    int16_t result;
    homogeneous_point new_a, new_b;
};

// The outside end is replaced by the crossing point t * outside + (1 - t) *
// inside; an end on the plane counts as inside.
TEST(clip_to_plane, cuts_the_outside_end_onto_the_plane) {
    const plane_case cases[] = {
        // t = 2/3: two thirds of A plus one third of B.
        {"A outside", near_half, {3, 6, 0.25}, {9, 12, 1}, 0, {5, 8, 0.5}, {9, 12, 1}},
        {"B outside", near_half, {9, 12, 1}, {3, 6, 0.25}, 0, {9, 12, 1}, {5, 8, 0.5}},
        {"far plane, B beyond", far_one, {2, 0, 0.5}, {4, 10, 3}, 0, {2, 0, 0.5}, {2.4, 2, 1}},
        {"both inside", near_half, {1, 2, 0.75}, {3, 4, 2}, 0, {1, 2, 0.75}, {3, 4, 2}},
        {"both outside", near_half, {1, 2, 0.25}, {3, 4, 0.4}, 1, {1, 2, 0.25}, {3, 4, 0.4}},
        // The algorithm keeps a segment lying in the plane (k <= dA).
        {"both on the plane", near_half, {1, 2, 0.5}, {3, 4, 0.5}, 0, {1, 2, 0.5}, {3, 4, 0.5}},
        {"one on, one inside", near_half, {1, 2, 0.5}, {3, 4, 1}, 0, {1, 2, 0.5}, {3, 4, 1}},
        {"one on, one outside", near_half, {1, 2, 0.5}, {3, 4, 0}, 1, {1, 2, 0.5}, {3, 4, 0}},
        {"equal values outside", far_one, {1, 2, 2}, {3, 4, 2}, 1, {1, 2, 2}, {3, 4, 2}},
    };
    for (const plane_case& c : cases) {
        SCOPED_TRACE(c.what);
        homogeneous_point a = c.a;
        homogeneous_point b = c.b;
        EXPECT_EQ(package::clip_to_plane(&a, &b, &c.plane), c.result);
        if (c.result != 0) continue;  // the ends are of no use when rejected
        EXPECT_NEAR(a.x, c.new_a.x, 1e-12);
        EXPECT_NEAR(a.y, c.new_a.y, 1e-12);
        EXPECT_NEAR(a.w, c.new_a.w, 1e-12);
        EXPECT_NEAR(b.x, c.new_b.x, 1e-12);
        EXPECT_NEAR(b.y, c.new_b.y, 1e-12);
        EXPECT_NEAR(b.w, c.new_b.w, 1e-12);
    }
}

struct device_clip_case {
    const char* what;
    stage_call given;
    bool drawn;
    stage_call handed_on;
    int16_t ends_swapped;
};

class device_clip : public viewing_fixture {
protected:
    void SetUp() override {
        viewing_fixture::SetUp();
        set_clip_window(0, 319, 0, 199);
        state.clip_next = record_call;
    }
};

// Window x 0..319, y 0..199. Interpolations truncate toward zero.
TEST_F(device_clip, cuts_to_the_window_in_integers) {
    const device_clip_case cases[] = {
        {"across both sides", {-10, 50, 400, 50}, true, {0, 50, 319, 50}, 0},
        {"left edge", {-10, 0, 10, 20}, true, {0, 10, 10, 20}, 0},
        // 4 / -3 truncates to -1, not -2; the top edge then gives x = 2.
        {"truncation toward zero", {-1, -2, 2, 0}, true, {2, 0, 2, 0}, 0},
        {"left of the window", {-5, 10, -1, 20}, false, {}, 0},
        {"on the left edge", {0, 10, 0, 20}, true, {0, 10, 0, 20}, 0},
        {"right of the window", {320, 10, 400, 150}, false, {}, 0},
        {"above the window", {10, -5, 200, -1}, false, {}, 0},
        {"below the window", {10, 200, 30, 250}, false, {}, 0},
        {"reversed in x", {300, 10, 10, 10}, true, {10, 10, 300, 10}, 1},
        {"reversed in y", {10, 150, 20, 20}, true, {20, 20, 10, 150}, 1},
        {"reversed in x only", {300, 150, 10, 20}, true, {10, 20, 300, 150}, 1},
        {"reversed twice", {20, 20, 10, 150}, true, {20, 20, 10, 150}, 0},
        // Right edge: y = (219 * 250 + 81 * 100) / 300 = 209 (209.5); bottom
        // edge: x = (99 * 319 + 10 * 100) / 109 = 298 (298.9).
        {"right then bottom", {100, 100, 400, 250}, true, {100, 100, 298, 199}, 0},
        // The largest 16-bit segment: every product stays within 32 bits.
        {"corner to corner of the 16-bit range",
         {-32768, -32768, 32767, 32767},
         true,
         {0, 0, 199, 199},
         0},
        // y = -x - 1 runs just above the window.
        {"other diagonal of the range", {-32768, 32767, 32767, -32768}, false, {}, 0},
        {"through the top left corner", {-32767, 32767, 32767, -32767}, true, {0, 0, 0, 0}, 1},
    };
    for (const device_clip_case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        state.ends_swapped = 7;  // cleared by the stage whatever it holds
        package::clip_device_line(c.given.x1, c.given.y1, c.given.x2, c.given.y2);
        EXPECT_EQ(calls, c.drawn ? stage_calls{c.handed_on} : stage_calls{});
        if (c.drawn) {
            EXPECT_EQ(state.ends_swapped, c.ends_swapped);
        }
    }
}

// The integer interpolation against a plain reference: the exact crossing
// of the line with each edge, truncated toward zero, over all segments with
// ends in a small grid around a small window.
TEST_F(device_clip, interpolations_match_the_exact_crossing_truncated) {
    set_clip_window(2, 9, 3, 8);
    const auto crossing = [](int edge, int a1, int b1, int a2, int b2) {
        // Exact rational value of b at a = edge, truncated toward zero.
        const long num = static_cast<long>(edge - a2) * b1 + static_cast<long>(a1 - edge) * b2;
        const long den = a1 - a2;
        return static_cast<int>(num / den);
    };
    for (int x1 = -3; x1 <= 14; x1 += 1) {
        for (int y1 = -2; y1 <= 13; y1 += 3) {
            for (int x2 = -3; x2 <= 14; x2 += 2) {
                for (int y2 = -2; y2 <= 13; y2 += 2) {
                    // The reference, step by step as the window edges come.
                    int ax = x1, ay = y1, bx = x2, by = y2;
                    if (ax > bx) std::swap(ax, bx), std::swap(ay, by);
                    bool drawn = !(bx < 2 || ax > 9);
                    if (drawn && ax < 2) ay = crossing(2, ax, ay, bx, by), ax = 2;
                    if (drawn && bx > 9) by = crossing(9, bx, by, ax, ay), bx = 9;
                    if (ay > by) std::swap(ax, bx), std::swap(ay, by);
                    drawn = drawn && !(by < 3 || ay > 8);
                    if (drawn && ay < 3) ax = crossing(3, ay, ax, by, bx), ay = 3;
                    if (drawn && by > 8) bx = crossing(8, by, bx, ay, ax), by = 8;

                    calls.clear();
                    package::clip_device_line(static_cast<int16_t>(x1), static_cast<int16_t>(y1),
                                              static_cast<int16_t>(x2), static_cast<int16_t>(y2));
                    const stage_calls expected =
                        drawn ? stage_calls{{static_cast<int16_t>(ax), static_cast<int16_t>(ay),
                                             static_cast<int16_t>(bx), static_cast<int16_t>(by)}}
                              : stage_calls{};
                    ASSERT_EQ(calls, expected) << x1 << "," << y1 << " " << x2 << "," << y2;
                }
            }
        }
    }
}

struct visibility_case {
    const char* what;
    std::function<void()> set;
    bool visible;
};

class visibility : public viewing_fixture {
protected:
    void SetUp() override {
        viewing_fixture::SetUp();
        state.rot[2][2] = 1.0;  // W = world z
        set_clip_window(0, 206, 0, 199);
    }
};

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST_F(visibility, depth_window_and_eye_decide_whether_a_point_is_shown) {
    const visibility_case cases[] = {
        {"front, W at wmin",
         [] {
             package::set_front_clipping(1);
             package::move_abs_3(5, 5, 0);
         },
         false},
        {"front, W above wmin",
         [] {
             package::set_front_clipping(1);
             package::move_abs_3(5, 5, 0.01);
         },
         true},
        {"back, W at wmax",
         [] {
             package::set_back_clipping(1);
             package::move_abs_3(5, 5, 1);
         },
         true},
        {"back, W beyond wmax",
         [] {
             package::set_back_clipping(1);
             package::move_abs_3(5, 5, 1.01);
         },
         false},
        {"depth ignored without switches", [] { package::move_abs_3(5, 5, -7); }, true},
        {"window corner",
         [] {
             package::set_window_clipping(1);
             package::move_abs_3(206.9, 199.9, 0);
         },
         true},
        {"a pixel right of the window",
         [] {
             package::set_window_clipping(1);
             package::move_abs_3(207, 199, 0);
         },
         false},
        {"a pixel above the window",
         [] {
             package::set_window_clipping(1);
             package::move_abs_3(0, -1, 0);
         },
         false},
        // Truncation toward zero puts -0.5 on column 0, inside.
        {"just left of zero",
         [] {
             package::set_window_clipping(1);
             package::move_abs_3(-0.5, 0, 0);
         },
         true},
        {"off the screen, window clipping off", [] { package::move_abs_3(-500, 900, 0); }, true},
        {"beyond 16 bits, window clipping on",
         [] {
             package::set_window_clipping(1);
             package::move_abs_3(1e6, 50, 0);
         },
         false},
        {"beyond 16 bits below, window clipping on",
         [] {
             package::set_window_clipping(1);
             package::move_abs_3(50, -1e9, 0);
         },
         false},
        {"beyond 16 bits, window clipping off", [] { package::move_abs_3(1e6, 50, 0); }, true},
        {"NaN x, window clipping off", [] { package::move_abs_3(nan, 50, 0); }, false},
        {"NaN x, window clipping on",
         [] {
             package::set_window_clipping(1);
             package::move_abs_3(nan, 50, 0);
         },
         false},
        {"infinite y", [] { package::move_abs_3(5, -inf, 0); }, false},
        {"NaN depth with front clipping",
         [] {
             package::set_front_clipping(1);
             package::move_abs_3(5, 5, nan);
         },
         false},
    };
    for (const visibility_case& c : cases) {
        SCOPED_TRACE(c.what);
        package::set_front_clipping(0);
        package::set_back_clipping(0);
        package::set_window_clipping(0);
        c.set();
        EXPECT_EQ(package::point_visible(), c.visible);
    }
}

TEST_F(visibility, a_far_point_saturates_its_device_position) {
    package::move_abs_3(1e6, -1e6, 0);
    EXPECT_EQ(state.dcp_x, 32767);
    EXPECT_EQ(state.dcp_y, -32768);
    package::move_abs_3(40000.5, -20000.5, 0);
    EXPECT_EQ(state.dcp_x, 32767);
    EXPECT_EQ(state.dcp_y, -20000);
}

// Under perspective projection the test divides by W itself and stores the
// device position; a point at or behind the eye is not shown.
TEST_F(visibility, perspective_points_take_their_position_from_the_divide) {
    package::set_perspective(0, 0, 5);
    struct case_ {
        double x, y, w;
        bool visible;
        int16_t dcp_x, dcp_y;
    };
    const case_ cases[] = {
        {10, 21, 2, true, 5, 10},
        {-7, -9, 2, true, -3, -4},  // toward zero
        {10, 20, 0, false, 0, 0},
        {10, 20, -1, false, 0, 0},
        {1e9, 20, 1e-3, true, 32767, 20000},
        // NaN reaches every row through rot (0 * NaN is NaN).
        {std::numeric_limits<double>::quiet_NaN(), 20, 2, false, 0, 0},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.w);
        state.dcp_x = 0;
        state.dcp_y = 0;
        package::move_abs_3(c.x, c.y, c.w);
        EXPECT_EQ(package::point_visible(), c.visible);
        EXPECT_EQ(state.dcp_x, c.dcp_x);
        EXPECT_EQ(state.dcp_y, c.dcp_y);
    }
}

}  // namespace
}  // namespace viewing_test
