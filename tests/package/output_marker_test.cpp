// Markers: the type setter, the fitting of the strokes to the device, the
// centre test, the strokes near the edges of the screen and of the 16-bit
// range, the polymarker forms and the view-surface entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "output_fixture.h"
#include "package/package.h"
#include "platform/pc.h"
#include "tests/support/frame_picture.h"

namespace output_test {
namespace {

using package::state;

class marker_test : public output_fixture {
protected:
    // The strokes that marker type t draws at device point (100, 50),
    // relative to that point.
    static segments strokes_of(int16_t type) {
        package::set_marker_type(type);
        recorded.clear();
        package::marker_abs_3(100.0, 50.0, 0.0);
        return shifted(recorded, -100, -50);
    }
};

// Two figures stated whole, in stroke units (before fitting); device y
// grows downward.
const segments plus = {{0, -2, 0, 2}, {-5, 0, 5, 0}};
const segments box = {{-5, -2, -5, 2}, {-5, 2, 5, 2}, {5, 2, 5, -2}, {5, -2, -5, -2}};

// The end points of a figure's strokes.
struct vertex {
    int16_t x, y;
    friend auto operator<=>(const vertex&, const vertex&) = default;
};

std::map<vertex, int> ends_at_each_vertex(const segments& figure) {
    std::map<vertex, int> ends;
    for (const segment& s : figure) {
        ++ends[{s.x1, s.y1}];
        ++ends[{s.x2, s.y2}];
    }
    return ends;
}

// The figure as a set of undirected strokes, so that figures can be
// compared whatever the direction and order of their strokes.
std::set<std::pair<vertex, vertex>> undirected(const segments& figure) {
    std::set<std::pair<vertex, vertex>> out;
    for (const segment& s : figure) out.insert(std::minmax(vertex{s.x1, s.y1}, vertex{s.x2, s.y2}));
    return out;
}

segments mirrored(const segments& figure, int16_t fx, int16_t fy) {
    segments out;
    for (const segment& s : figure) {
        out.push_back({static_cast<int16_t>(fx * s.x1), static_cast<int16_t>(fy * s.y1),
                       static_cast<int16_t>(fx * s.x2), static_cast<int16_t>(fy * s.y2)});
    }
    return out;
}

// What fitting does to one figure on a device whose pixels are k times as
// tall as wide: every x times k / 3 and every y times 4 / k, truncated
// toward zero.
segments fitted(const segments& figure, double k) {
    const auto scale = [](int16_t v, double f) { return static_cast<int16_t>(std::trunc(v * f)); };
    segments out;
    for (const segment& s : figure) {
        out.push_back({scale(s.x1, k / 3.0), scale(s.y1, 4.0 / k), scale(s.x2, k / 3.0),
                       scale(s.y2, 4.0 / k)});
    }
    return out;
}

// 320 or 640 pixels across 200 rows, on a picture 0.648 as high as wide.
constexpr double pixel_shape_320 = 320.0 / 200.0 / 0.648;
constexpr double pixel_shape_640 = 640.0 / 200.0 / 0.648;

struct clamp_case {
    int16_t given, stored;
};

TEST_F(marker_test, marker_type_is_clamped_to_1_through_9) {
    constexpr clamp_case cases[] = {{0, 1}, {12, 9}, {1, 1},        {9, 9},
                                    {5, 5}, {-3, 1}, {INT16_MAX, 9}};
    for (const clamp_case& c : cases) {
        package::set_marker_type(c.given);
        EXPECT_EQ(state.marker_type, c.stored) << "type " << c.given;
    }
}

TEST_F(marker_test, before_fitting_the_figures_have_their_shapes) {
    segments figure[10];
    for (int16_t type = 1; type <= 9; ++type) figure[type] = strokes_of(type);
    const segments dot = {{0, 0, 0, 0}};
    EXPECT_EQ(figure[1], dot);
    EXPECT_EQ(figure[2], plus);
    EXPECT_EQ(figure[6], box);

    // 1 dot, 2 plus, 3 star, 4 hexagon, 5 cross, 6 box, 7 diamond, 8 and 9
    // triangles: their numbers of strokes, 28 in all.
    constexpr std::size_t strokes[10] = {0, 1, 2, 3, 6, 2, 4, 4, 3, 3};
    for (int16_t type = 1; type <= 9; ++type) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        EXPECT_EQ(figure[type].size(), strokes[type]);
        // Every figure stays within the box's extent.
        for (const segment& s : figure[type]) {
            for (int16_t x : {s.x1, s.x2}) EXPECT_LE(std::abs(x), 5);
            for (int16_t y : {s.y1, s.y2}) EXPECT_LE(std::abs(y), 2);
        }
    }

    // The plus, star and cross are strokes through the centre.
    for (int16_t type : {2, 3, 5}) {
        for (const segment& s : figure[type]) {
            EXPECT_EQ(s.x1, -s.x2) << "type " << type;
            EXPECT_EQ(s.y1, -s.y2) << "type " << type;
        }
    }
    // The star: both diagonals of the box 4 wide and 4 high, and across it.
    EXPECT_EQ(undirected(figure[3]), undirected({{-2, -2, 2, 2}, {2, -2, -2, 2}, {-4, 0, 4, 0}}));
    // The cross: the box's diagonals.
    EXPECT_EQ(undirected(figure[5]), undirected({{-5, -2, 5, 2}, {-5, 2, 5, -2}}));

    // The outlines are closed: every corner ends two strokes, and there are
    // as many corners as strokes.
    for (int16_t type : {4, 6, 7, 8, 9}) {
        const auto ends = ends_at_each_vertex(figure[type]);
        EXPECT_EQ(ends.size(), figure[type].size()) << "type " << type;
        for (const auto& [corner, count] : ends)
            EXPECT_EQ(count, 2) << "type " << type << " corner " << corner.x << "," << corner.y;
    }
    // The hexagon, box and diamond look the same turned half round; the
    // triangles are upright, and 9 is 8 upside down.
    for (int16_t type : {4, 6, 7})
        EXPECT_EQ(undirected(mirrored(figure[type], -1, -1)), undirected(figure[type])) << type;
    for (int16_t type : {8, 9})
        EXPECT_EQ(undirected(mirrored(figure[type], -1, 1)), undirected(figure[type])) << type;
    EXPECT_EQ(undirected(mirrored(figure[8], 1, -1)), undirected(figure[9]));
    // The hexagon's corners, the diamond's tips, the apex of triangle 8
    // (pointing down the screen).
    EXPECT_EQ(ends_at_each_vertex(figure[4]).count({4, 0}), 1u);
    EXPECT_EQ(ends_at_each_vertex(figure[4]).count({2, 2}), 1u);
    EXPECT_EQ(ends_at_each_vertex(figure[7]).count({5, 0}), 1u);
    EXPECT_EQ(ends_at_each_vertex(figure[7]).count({0, -2}), 1u);
    EXPECT_EQ(ends_at_each_vertex(figure[8]).count({0, 2}), 1u);
}

struct fitting_case {
    const char* graphics;
    double pixel_shape;
};

TEST_F(marker_test, init_view_surface_fits_the_strokes_to_the_pixel_shape) {
    segments unfitted[10];
    for (int16_t type = 1; type <= 9; ++type) unfitted[type] = strokes_of(type);
    const fitting_case cases[] = {{"4", pixel_shape_320},
                                  {"5", pixel_shape_320},
                                  {"", pixel_shape_640},
                                  {"6", pixel_shape_640}};
    for (const fitting_case& c : cases) {
        SCOPED_TRACE(std::string("GRAPHICS=") + c.graphics);
        package::testing::reset();
        start_real_surface(c.graphics);
        driver::device.draw_line = record_line;
        identity_view();
        for (int16_t type = 1; type <= 9; ++type) {
            EXPECT_EQ(strokes_of(type), fitted(unfitted[type], c.pixel_shape)) << "type " << type;
        }
    }
    // Two figures worked out by hand: 320 pixels across scale x by 0.823
    // and y by 1.62, 640 pixels x by 1.646 and y by 0.81.
    package::testing::reset();
    start_real_surface("");
    driver::device.draw_line = record_line;
    identity_view();
    const segments plus_640 = {{0, -1, 0, 1}, {-8, 0, 8, 0}};
    EXPECT_EQ(strokes_of(2), plus_640);
    const segments box_320 = {{-4, -3, -4, 3}, {-4, 3, 4, 3}, {4, 3, 4, -3}, {4, -3, -4, -3}};
    EXPECT_EQ(fitted(box, pixel_shape_320), box_320);
    package::testing::reset();
    start_real_surface("4");
    driver::device.draw_line = record_line;
    identity_view();
    EXPECT_EQ(strokes_of(6), box_320);
}

TEST_F(marker_test, a_plus_at_100_50_in_the_320_pixel_modes) {
    start_real_surface("4");
    driver::device.draw_line = record_line;
    package::set_marker_type(2);
    package::marker_abs_3(100.0, 50.0, 0.0);
    const segments expected = {{100, 47, 100, 53}, {96, 50, 104, 50}};
    EXPECT_EQ(recorded, expected);
}

TEST_F(marker_test, every_fit_scales_what_the_last_one_left) {
    // 320 pixels: fx = 0.823, fy = 1.62. Twice: x 5 -> 4 -> 3, y 2 -> 3 -> 4.
    start_real_surface("4");
    package::init_view_surface(1);
    driver::device.draw_line = record_line;
    const segments twice = {{0, -4, 0, 4}, {-3, 0, 3, 0}};
    EXPECT_EQ(strokes_of(2), twice);
    // The test reset puts the unfitted values back.
    package::testing::reset();
    identity_view();
    EXPECT_EQ(strokes_of(2), plus);
}

TEST_F(marker_test, only_the_centre_is_tested_against_the_window) {
    set_clip_window(10, 200, 20, 150);
    package::set_window_clipping(1);
    package::set_marker_type(2);
    struct centre_case {
        double x, y;
        bool drawn;
    };
    constexpr centre_case cases[] = {
        {200, 150, true}, {201, 150, false}, {200, 151, false}, {10, 20, true},
        {9, 20, false},   {10, 19, false},   {100, 100, true},
    };
    for (const centre_case& c : cases) {
        recorded.clear();
        package::marker_abs_3(c.x, c.y, 0.0);
        const auto x = static_cast<int16_t>(c.x);
        const auto y = static_cast<int16_t>(c.y);
        // Drawn whole, even where the strokes reach past the window.
        const segments whole = shifted(plus, x, y);
        EXPECT_EQ(recorded, c.drawn ? whole : segments{}) << c.x << "," << c.y;
        // The current position moves to the point, drawn or not.
        EXPECT_EQ(state.cp_x, c.x);
        EXPECT_EQ(state.cp_y, c.y);
    }
}

TEST_F(marker_test, markers_are_solid_and_thin_whatever_the_line_attributes) {
    package::set_line_style(3);
    package::set_line_width(7);
    package::set_marker_type(6);
    package::marker_abs_3(60.0, 70.0, 0.0);
    EXPECT_EQ(recorded, shifted(box, 60, 70));
}

TEST_F(marker_test, strokes_at_the_ends_of_the_16_bit_range_keep_within_it) {
    // Window clipping off: centres at the ends of the range are visible, and
    // the strokes reaching beyond them stop at the range's end.
    package::set_marker_type(5);
    package::marker_abs_3(32767.0, 0.0, 0.0);
    const segments right = {{32762, -2, 32767, 2}, {32767, -2, 32762, 2}};
    EXPECT_EQ(recorded, right);
    recorded.clear();
    package::marker_abs_3(-32767.0, 32767.0, 0.0);
    const segments low_left = {{INT16_MIN, 32765, -32762, 32767},
                               {-32762, 32765, INT16_MIN, 32767}};
    EXPECT_EQ(recorded, low_left);
}

// --------------------------------------------------------------- pictures

// Rows y0..y1, columns x0..x1 of the frame buffer: '#' lit, '.' dark.
std::string picture(int x0, int y0, int x1, int y1) {
    const int16_t mode = driver::device.dev_width == 320 ? 4 : 6;
    return support::frame_art(mode, x0, y0, x1, y1);
}

int lit_pixels() { return support::lit_bits(); }

TEST_F(marker_test, a_box_on_the_frame_buffer) {
    start_real_surface("4");
    identity_view();
    package::set_marker_type(6);
    package::marker_abs_3(10.0, 10.0, 0.0);
    // Fitted box: x 6..14, y 7..13.
    EXPECT_EQ(picture(5, 6, 15, 14),
              "...........\n"
              ".#########.\n"
              ".#.......#.\n"
              ".#.......#.\n"
              ".#.......#.\n"
              ".#.......#.\n"
              ".#.......#.\n"
              ".#########.\n"
              "...........\n");
}

TEST_F(marker_test, a_triangle_in_the_640_pixel_mode) {
    start_real_surface("");
    identity_view();
    package::set_marker_type(9);
    package::marker_abs_3(20.0, 20.0, 0.0);
    // Fitted apex-up triangle: (-6,1)-(0,-1), (0,-1)-(6,1), (-6,1)-(6,1).
    const std::string shown = picture(13, 18, 27, 22);
    EXPECT_EQ(shown.substr(0, 16), "...............\n");
    EXPECT_EQ(shown.substr(16 * 3, 16), ".#############.\n") << shown;
    EXPECT_EQ(shown.substr(16 * 4, 16), "...............\n");
    EXPECT_EQ(shown[16 * 1 + 7], '#') << "apex at (20, 19)\n" << shown;
}

TEST_F(marker_test, markers_at_the_screen_edges_write_only_on_the_screen) {
    // Window clipping off, so each of these centres is visible and every
    // figure reaches past an edge. What lies on the screen is a part of the
    // figure; nothing lands elsewhere (a stroke past the right edge must not
    // wrap into the next row, one past the bottom not into the other half).
    start_real_surface("4");
    identity_view();
    package::set_marker_type(6);  // box: x -4..4, y -3..3
    struct edge_case {
        int x, y;
    };
    constexpr edge_case centres[] = {{0, 0},     {319, 0},   {0, 199}, {319, 199},
                                     {317, 100}, {160, 198}, {-3, 50}};
    for (const edge_case& c : centres) {
        platform::set_video_mode(4);
        package::marker_abs_3(c.x, c.y, 0.0);
        int inside_box = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                const bool lit = picture(x, y, x, y) == "#\n";
                if (!lit) continue;
                const int dx = x - c.x;
                const int dy = y - c.y;
                const bool on_outline = (std::abs(dx) == 4 && std::abs(dy) <= 3) ||
                                        (std::abs(dy) == 3 && std::abs(dx) <= 4);
                EXPECT_TRUE(on_outline)
                    << "stray pixel (" << x << "," << y << ") for centre " << c.x << "," << c.y;
                ++inside_box;
            }
        }
        EXPECT_EQ(lit_pixels(), 2 * inside_box) << "bits outside the visible rows";
    }
}

// ---------------------------------------------------------- polymarker forms

class polymarker_test : public output_fixture {
protected:
    void SetUp() override {
        output_fixture::SetUp();
        package::set_marker_type(1);  // a dot: one zero-length stroke at the centre
    }
    // The centres of the dots drawn so far.
    static segments dots(std::initializer_list<std::pair<int16_t, int16_t>> points) {
        segments out;
        for (const auto& [x, y] : points) out.push_back({x, y, x, y});
        return out;
    }
};

const double xs[] = {10, 20, 30};
const double ys[] = {1, 2, 3};
const double zs[] = {100, 200, 300};

TEST_F(polymarker_test, the_absolute_forms_mark_every_point) {
    package::polymarker_abs_3(xs, ys, zs, 3);
    EXPECT_EQ(recorded, dots({{10, 1}, {20, 2}, {30, 3}}));
    EXPECT_EQ(state.cp_z, 300.0);

    // The 2-D form keeps z at cp_z; z moves device x here to show it.
    recorded.clear();
    state.rot[0][2] = 1.0;
    package::move_abs_3(0.0, 0.0, 5.0);
    package::polymarker_abs_2(xs, ys, 3);
    EXPECT_EQ(recorded, dots({{15, 1}, {25, 2}, {35, 3}}));
}

TEST_F(polymarker_test, the_relative_forms_offset_every_point_from_the_entry_position) {
    package::move_abs_3(5.0, 7.0, 0.0);
    package::polymarker_rel_3(xs, ys, zs, 3);
    EXPECT_EQ(recorded, dots({{15, 8}, {25, 9}, {35, 10}}));
    EXPECT_EQ(state.cp_x, 35.0);
    EXPECT_EQ(state.cp_z, 300.0);

    // The 2-D form: from the position at entry too, not from the last marker.
    recorded.clear();
    package::move_abs_3(5.0, 7.0, 0.0);
    package::polymarker_rel_2(xs, ys, 3);
    EXPECT_EQ(recorded, dots({{15, 8}, {25, 9}, {35, 10}}));
    EXPECT_EQ(state.cp_z, 0.0);
}

TEST_F(polymarker_test, counts_below_one_mark_nothing) {
    for (int16_t n : {int16_t{0}, int16_t{-1}, int16_t{INT16_MIN}}) {
        package::move_abs_3(4.0, 4.0, 4.0);
        package::polymarker_abs_3(xs, ys, zs, n);
        package::polymarker_abs_2(xs, ys, n);
        package::polymarker_rel_3(xs, ys, zs, n);
        package::polymarker_rel_2(xs, ys, n);
        EXPECT_TRUE(recorded.empty()) << n;
        EXPECT_EQ(state.cp_x, 4.0) << n;
    }
    package::polymarker_abs_3(xs, ys, zs, 1);
    EXPECT_EQ(recorded, dots({{10, 1}}));
}

// ------------------------------------------------------- view-surface entries

TEST_F(marker_test, the_view_surface_entries_reach_the_driver) {
    // The second start-up entry starts the driver but does not fit the strokes.
    platform::testing::set_environment(std::vector<std::string>{"GRAPHICS=5"});
    package::start_view_surface(1);
    EXPECT_EQ(platform::video_mode(), 5);
    EXPECT_EQ(driver::device.dev_width, 320);
    driver::device.draw_line = record_line;
    EXPECT_EQ(strokes_of(2), plus);

    // clear_view_surface clears every pixel and touches no package state.
    start_real_surface("4");
    identity_view();
    package::set_marker_type(6);
    package::marker_abs_3(50.0, 50.0, 0.0);
    ASSERT_GT(lit_pixels(), 0);
    const double cp_x = state.cp_x;
    package::clear_view_surface();
    EXPECT_EQ(lit_pixels(), 0);
    EXPECT_EQ(state.cp_x, cp_x);
    EXPECT_EQ(platform::video_mode(), 4);

    package::terminate_view_surface(1);
    EXPECT_EQ(platform::video_mode(), 3);
    platform::set_video_mode(6);
    package::end_graphics();
    EXPECT_EQ(platform::video_mode(), 3);
}

}  // namespace
}  // namespace output_test
