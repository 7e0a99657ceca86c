// Markers: the type setter, the fitting of the strokes to the device, the
// centre test, the strokes near the edges of the screen and of the 16-bit
// range, the polymarker forms and the view-surface entries.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "output_fixture.h"
#include "package/package.h"
#include "platform/pc.h"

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

// The figures as tabulated, before and after fitting.
const segments design_strokes[9] = {
    {{0, 0, 0, 0}},
    {{0, -2, 0, 2}, {-5, 0, 5, 0}},
    {{-2, -2, 2, 2}, {-2, 2, 2, -2}, {-4, 0, 4, 0}},
    {{-2, 2, 2, 2}, {2, 2, 4, 0}, {4, 0, 2, -2}, {2, -2, -2, -2}, {-2, -2, -4, 0}, {-4, 0, -2, 2}},
    {{-5, -2, 5, 2}, {5, -2, -5, 2}},
    {{-5, -2, -5, 2}, {-5, 2, 5, 2}, {5, 2, 5, -2}, {5, -2, -5, -2}},
    {{0, -2, 5, 0}, {5, 0, 0, 2}, {0, 2, -5, 0}, {-5, 0, 0, -2}},
    {{-4, -2, 0, 2}, {0, 2, 4, -2}, {-4, -2, 4, -2}},
    {{-4, 2, 0, -2}, {0, -2, 4, 2}, {-4, 2, 4, 2}},
};

const segments fitted_320[9] = {
    {{0, 0, 0, 0}},
    {{0, -3, 0, 3}, {-4, 0, 4, 0}},
    {{-1, -3, 1, 3}, {-1, 3, 1, -3}, {-3, 0, 3, 0}},
    {{-1, 3, 1, 3}, {1, 3, 3, 0}, {3, 0, 1, -3}, {1, -3, -1, -3}, {-1, -3, -3, 0}, {-3, 0, -1, 3}},
    {{-4, -3, 4, 3}, {4, -3, -4, 3}},
    {{-4, -3, -4, 3}, {-4, 3, 4, 3}, {4, 3, 4, -3}, {4, -3, -4, -3}},
    {{0, -3, 4, 0}, {4, 0, 0, 3}, {0, 3, -4, 0}, {-4, 0, 0, -3}},
    {{-3, -3, 0, 3}, {0, 3, 3, -3}, {-3, -3, 3, -3}},
    {{-3, 3, 0, -3}, {0, -3, 3, 3}, {-3, 3, 3, 3}},
};

const segments fitted_640[9] = {
    {{0, 0, 0, 0}},
    {{0, -1, 0, 1}, {-8, 0, 8, 0}},
    {{-3, -1, 3, 1}, {-3, 1, 3, -1}, {-6, 0, 6, 0}},
    {{-3, 1, 3, 1}, {3, 1, 6, 0}, {6, 0, 3, -1}, {3, -1, -3, -1}, {-3, -1, -6, 0}, {-6, 0, -3, 1}},
    {{-8, -1, 8, 1}, {8, -1, -8, 1}},
    {{-8, -1, -8, 1}, {-8, 1, 8, 1}, {8, 1, 8, -1}, {8, -1, -8, -1}},
    {{0, -1, 8, 0}, {8, 0, 0, 1}, {0, 1, -8, 0}, {-8, 0, 0, -1}},
    {{-6, -1, 0, 1}, {0, 1, 6, -1}, {-6, -1, 6, -1}},
    {{-6, 1, 0, -1}, {0, -1, 6, 1}, {-6, 1, 6, 1}},
};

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

TEST_F(marker_test, before_fitting_the_strokes_are_in_design_units) {
    for (int16_t type = 1; type <= 9; ++type) {
        EXPECT_EQ(strokes_of(type), design_strokes[type - 1]) << "type " << type;
    }
}

struct fitting_case {
    const char* graphics;
    const segments* fitted;
};

TEST_F(marker_test, init_view_surface_fits_the_strokes_to_the_pixel_shape) {
    const fitting_case cases[] = {
        {"4", fitted_320}, {"5", fitted_320}, {"", fitted_640}, {"6", fitted_640}};
    for (const fitting_case& c : cases) {
        SCOPED_TRACE(std::string("GRAPHICS=") + c.graphics);
        package::reset_for_test();
        start_real_surface(c.graphics);
        driver::device.draw_line = record_line;
        identity_view();
        for (int16_t type = 1; type <= 9; ++type) {
            EXPECT_EQ(strokes_of(type), c.fitted[type - 1]) << "type " << type;
        }
    }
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
    package::reset_for_test();
    identity_view();
    EXPECT_EQ(strokes_of(2), design_strokes[1]);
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
        const segments whole = shifted(design_strokes[1], x, y);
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
    EXPECT_EQ(recorded, shifted(design_strokes[5], 60, 70));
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
    const bool two_bits = driver::device.dev_width == 320;
    const uint8_t* buffer = platform::frame_buffer();
    std::string out;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const int offset = platform::row_offset(y);
            const bool lit = two_bits ? ((buffer[offset + x / 4] >> (6 - 2 * (x % 4))) & 3) != 0
                                      : ((buffer[offset + x / 8] >> (7 - x % 8)) & 1) != 0;
            out += lit ? '#' : '.';
        }
        out += '\n';
    }
    return out;
}

int lit_pixels() {
    int count = 0;
    for (int i = 0; i < platform::frame_buffer_size; ++i) {
        for (int bit = 0; bit < 8; ++bit) count += (platform::frame_buffer()[i] >> bit) & 1;
    }
    return count;
}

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
    EXPECT_EQ(strokes_of(2), design_strokes[1]);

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
