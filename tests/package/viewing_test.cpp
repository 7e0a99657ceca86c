// The viewing parameters: setters and inquiries, initialize_package, and
// make_view_transformation with its repairs and diagnostics.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "host/process.h"
#include "package/package.h"
#include "viewing_fixture.h"

namespace viewing_test {
namespace {

using package::state;

// One row of the handedness table: a setter to run, then a reader for the vector it should have
// stored. The reader is a function rather than a value because the table is built before the
// setters run; a vector copied into the row would hold the state from before the call.
struct vector_case {
    const char* what;
    // Applied before the setter runs, since a direction takes its sign at the moment it is stored.
    bool left_handed;
    std::function<void()> set;
    std::function<package::vector3()> stored;
    package::vector3 expected;
};

// The fixture's clean start runs once per TEST_F, not once per table row, so the table tests below
// reset the package themselves at the top of each pass.
class viewing_setters : public viewing_fixture {};

// The z of a direction takes the handedness in force at the call; points
// are stored as given.
TEST_F(viewing_setters, directions_take_the_handedness_points_do_not) {
    // Directions and points share the input z on purpose: for the normal, 3 becomes -3 under
    // left-handed coordinates, while the reference point keeps 3. Only z may change, so x and y
    // are compared as well.
    const vector_case cases[] = {
        {"normal, left-handed",
         true,
         [] { package::set_view_plane_normal(1, 2, 3); },
         [] { return state.vpn; },
         {1, 2, -3}},
        {"normal, right-handed",
         false,
         [] { package::set_view_plane_normal(1, 2, 3); },
         [] { return state.vpn; },
         {1, 2, 3}},
        {"reference point, left-handed",
         true,
         [] { package::set_view_reference_point(1, 2, 3); },
         [] { return state.vrp; },
         {1, 2, 3}},
        {"up 3, left-handed",
         true,
         [] { package::set_view_up_3(4, 5, 6); },
         [] { return state.up; },
         {4, 5, -6}},
        {"up 2, left-handed",
         true,
         [] { package::set_view_up_2(1, 0); },
         [] { return state.up; },
         {1, 0, 0}},
        {"parallel, left-handed",
         true,
         [] { package::set_parallel(7, 8, 9); },
         [] { return state.p; },
         {7, 8, -9}},
        {"perspective, left-handed",
         true,
         [] { package::set_perspective(1, 1, 5); },
         [] { return state.p; },
         {1, 1, -5}},
    };
    // The order within a pass matters: reset, choose the handedness, run the setter, then read.
    // Setting the handedness after the setter would leave z with the sign of the default,
    // right-handed system.
    for (const vector_case& c : cases) {
        SCOPED_TRACE(c.what);
        package::testing::reset();
        package::set_handedness(c.left_handed ? 1 : 0);
        c.set();
        const package::vector3 got = c.stored();
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y);
        // Exact comparison is enough, as the values are small integers that are at most negated.
        // The z of set_view_up_2 may come out as 0 or -0.0, and the two compare equal.
        EXPECT_EQ(got.z, c.expected.z);
    }
}

// The handedness is a factor used when a direction is stored, not when it is read. The normal's z
// of 2 is stored with factor 1 and must stay 2 after the factor turns to -1.
TEST_F(viewing_setters, a_later_handedness_leaves_stored_vectors_alone) {
    package::set_view_plane_normal(0, 0, 2);
    package::set_handedness(1);
    // The argument is a flag but the stored value is a sign: 1 is kept as -1.0 and 0 as 1.0.
    EXPECT_EQ(state.handedness, -1.0);
    EXPECT_EQ(state.vpn.z, 2.0);
    package::set_handedness(0);
    EXPECT_EQ(state.handedness, 1.0);
}

// One row of the w_needed table: steps to run from the defaults, and the two flags they must
// leave. The flags are listed separately because depth clipping can hold w_needed at 1 while
// persp_proj is 0.
struct w_needed_case {
    const char* what;
    std::function<void()> steps;
    int16_t w_needed;
    int16_t persp_proj;
};

// The rule under test is that w_needed is 1 while at least one of perspective, front clipping and
// back clipping is on. Switching one of them off must look at the others: with front and back
// clipping both on, turning front off leaves 1, while turning off back clipping when it was alone
// gives 0.
TEST_F(viewing_setters, w_needed_follows_projection_and_depth_clipping) {
    const w_needed_case cases[] = {
        {"defaults", [] {}, 0, 0},
        {"perspective", [] { package::set_perspective(0, 0, 5); }, 1, 1},
        {"perspective then parallel",
         [] {
             package::set_perspective(0, 0, 5);
             package::set_parallel(0, 0, 1);
         },
         0, 0},
        {"front clipping keeps it through parallel",
         [] {
             package::set_front_clipping(1);
             package::set_perspective(0, 0, 5);
             package::set_parallel(0, 0, 1);
         },
         1, 0},
        {"back clipping on", [] { package::set_back_clipping(1); }, 1, 0},
        {"back clipping on and off",
         [] {
             package::set_back_clipping(1);
             package::set_back_clipping(0);
         },
         0, 0},
        {"front off while back on",
         [] {
             package::set_back_clipping(1);
             package::set_front_clipping(1);
             package::set_front_clipping(0);
         },
         1, 0},
    };
    // Each row starts from a reset, otherwise a clipping flag left on by one row would keep
    // w_needed at 1 in the next.
    for (const w_needed_case& c : cases) {
        SCOPED_TRACE(c.what);
        package::testing::reset();
        c.steps();
        EXPECT_EQ(state.w_needed, c.w_needed);
        EXPECT_EQ(state.persp_proj, c.persp_proj);
    }
}

TEST_F(viewing_setters, ndc_space_pulls_in_the_upper_viewport_bounds_only) {
    package::set_ndc_space_2(1.0, 0.648);
    double w, h, d;
    package::inquire_ndc_space_3(&w, &h, &d);
    // The values are stored and handed back without arithmetic, so 0.648 can be compared exactly.
    EXPECT_EQ(w, 1.0);
    EXPECT_EQ(h, 0.648);
    EXPECT_EQ(d, 1.0);
    double x0, x1, y0, y1;
    package::inquire_viewport_2(&x0, &x1, &y0, &y1);
    EXPECT_EQ(x0, 0.0);
    EXPECT_EQ(x1, 1.0);
    EXPECT_EQ(y0, 0.0);
    // The upper bound came down from 1 to the new NDC height, which keeps the default viewport
    // inside NDC space.
    EXPECT_EQ(y1, 0.648);

    package::testing::reset();
    package::set_ndc_space_3(0.5, 2, 3);
    // The bounds are pulled in but not pushed out: width 0.5 lowers vp_xmax from 1 to 0.5, while
    // height 2 leaves vp_ymax at 1. The depth of 3 is stored as given.
    EXPECT_EQ(state.vp_xmin, 0.0);
    EXPECT_EQ(state.vp_xmax, 0.5);
    EXPECT_EQ(state.vp_ymax, 1.0);
    EXPECT_EQ(state.ndc_depth, 3.0);
}

// Every value within a group is different, so an inquiry that swapped two of its outputs would
// fail. The order is minimum then maximum for each axis: x, y, then z.
TEST_F(viewing_setters, inquiries_return_what_the_setters_stored) {
    package::set_window(-1, 2, -3, 4);
    package::set_viewport_3(0.1, 0.9, 0.2, 0.6, 0.3, 0.7);
    package::set_window_depth(-0.5, 0.5);
    package::set_view_plane_distance(2.5);
    double a, b, c, d, e, f;
    package::inquire_window(&a, &b, &c, &d);
    EXPECT_EQ((std::vector<double>{a, b, c, d}), (std::vector<double>{-1, 2, -3, 4}));
    package::inquire_viewport_2(&a, &b, &c, &d);
    // The two-dimensional inquiry reads the same viewport that set_viewport_3 stored and leaves
    // out the z bounds.
    EXPECT_EQ((std::vector<double>{a, b, c, d}), (std::vector<double>{0.1, 0.9, 0.2, 0.6}));
    package::inquire_viewport_3(&a, &b, &c, &d, &e, &f);
    EXPECT_EQ((std::vector<double>{a, b, c, d, e, f}),
              (std::vector<double>{0.1, 0.9, 0.2, 0.6, 0.3, 0.7}));
    EXPECT_EQ(state.wmin, -0.5);
    EXPECT_EQ(state.wmax, 0.5);
    EXPECT_EQ(state.view_distance, 2.5);

    // The fields are written directly, so that the inquiries are tested without going through a
    // move and its device coordinates.
    state.cp_x = 1.5;
    state.cp_y = -2.5;
    state.cp_z = 3.5;
    package::inquire_current_position_3(&a, &b, &c);
    EXPECT_EQ((std::vector<double>{a, b, c}), (std::vector<double>{1.5, -2.5, 3.5}));
    package::inquire_current_position_2(&a, &b);
    EXPECT_EQ((std::vector<double>{a, b}), (std::vector<double>{1.5, -2.5}));

    // -1 is none of the expected answers, so an inquiry that left its output untouched would be
    // noticed.
    int16_t style = -1, width = -1, type = -1;
    package::inquire_line_style(&style);
    package::inquire_line_width(&width);
    package::inquire_marker_type(&type);
    EXPECT_EQ(style, 0);
    EXPECT_EQ(width, 0);  // 0 until the first make_view_transformation
    EXPECT_EQ(type, 1);
}

// The second transformation shows that an invalidated view can be made valid again without a
// reset.
TEST_F(viewing_setters, view_valid_goes_up_with_each_transformation_and_down_on_invalidate) {
    EXPECT_EQ(package::inquire_view_valid(), 0);
    package::make_view_transformation();
    EXPECT_EQ(package::inquire_view_valid(), 1);
    package::invalidate_view();
    EXPECT_EQ(package::inquire_view_valid(), 0);
    package::make_view_transformation();
    EXPECT_EQ(package::inquire_view_valid(), 1);
}

// ------------------------------------------------------------ initialisation

struct level_case {
    // The third argument varies between rows to show that the warning depends on the first two
    // alone.
    int16_t output_level, input_level, third;
    bool warns;
};

class initialisation : public viewing_fixture {};

// Either level above 1 is enough to warn: (2, 0) and (0, 5) both do, while (1, 1) and the negative
// pair do not. When both keys are queued, the one left over shows how many the call took.
TEST_F(initialisation, levels_above_one_warn_once_and_wait_for_one_key) {
    const level_case cases[] = {
        {0, 0, 2, false}, {1, 1, 3, false}, {2, 0, 2, true}, {0, 5, 2, true}, {-4, -4, 0, false},
    };
    for (const level_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.output_level << "," << c.input_level);
        host::testing::reset();
        platform::testing::reset();
        platform::testing::set_keys("kz");
        package::initialize_package(c.output_level, c.input_level, c.third);
        // The wait echoes the key it took; the second key is still there.
        EXPECT_EQ(console(),
                  c.warns ? "WARNING: no retained segments or input primitives supported\nk" : "");
        // The console text was taken before this read, so the echo of this key stays out of the
        // comparison above. After a warning k is gone and z comes next; without one, k is still
        // first.
        EXPECT_EQ(platform::read_key_with_echo(), c.warns ? 'z' : 'k');
    }
}

// Initialisation is not a reset: a window and a current position set beforehand survive it, even
// at levels that bring the warning.
TEST_F(initialisation, resets_nothing) {
    package::set_window(2, 3, 4, 5);
    state.cp_x = 9;
    package::initialize_package(2, 2, 2);
    EXPECT_EQ(state.umin, 2.0);
    EXPECT_EQ(state.cp_x, 9.0);
}

// ------------------------------------------------- viewing transformation

class transformation : public viewing_fixture {};

// All parameters at their defaults on the 320x200 device of proportions 1.0
// by 0.648: NDC space 1 by 1 is relatively taller than the screen, so it
// spans all 199 row steps and 0.648 * 319 = 206.712 columns.
TEST_F(transformation, defaults_map_the_unit_window_onto_a_square_at_the_top_left) {
    package::make_view_transformation();
    EXPECT_EQ(console(), "");
    // Each row holds the x, y, z and constant coefficients. Device y grows downwards, so y has the
    // factor -199 and the offset 199: world y = 0 gives 199 and y = 1 gives 0.
    const double expected[3][4] = {{206.712, 0, 0, 0}, {0, -199, 0, 199}, {0, 0, 1, 0}};
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 4; ++col) {
            EXPECT_NEAR(state.rot[row][col], expected[row][col], 1e-9) << row << "," << col;
        }
    }
    // The clipping limits are whole pixels, cut off rather than rounded: 206.712 becomes 206.
    EXPECT_EQ(state.wmin1, 0);
    EXPECT_EQ(state.wmax1, 206);
    EXPECT_EQ(state.wmin2, 0);
    EXPECT_EQ(state.wmax2, 199);

    package::move_abs_3(0.5, 0.5, 0);
    // 0.5 * 206.712 = 103.356 and 199 - 0.5 * 199 = 99.5. The fractional position is kept in tcp,
    // and dcp holds it truncated, so 99.5 gives 99 and not 100.
    EXPECT_NEAR(state.tcp_x, 103.356, 1e-9);
    EXPECT_NEAR(state.tcp_y, 99.5, 1e-9);
    EXPECT_EQ(state.dcp_x, 103);
    EXPECT_EQ(state.dcp_y, 99);
}

TEST_F(transformation, resets_attributes_and_moves_to_the_world_origin) {
    package::set_line_style(4);
    package::set_line_width(7);
    package::move_abs_3(5, 6, 7);
    package::make_view_transformation();
    // The calls above chose values that differ from these, so the checks show that the
    // transformation replaced them. A caller therefore has to set line style, width and position
    // after make_view_transformation, not before it.
    EXPECT_EQ(state.line_style, 0);
    EXPECT_EQ(state.line_width, 1);
    EXPECT_EQ(state.cp_x, 0.0);
    EXPECT_EQ(state.cp_y, 0.0);
    EXPECT_EQ(state.cp_z, 0.0);
    EXPECT_EQ(state.dcp_x, 0);
    EXPECT_EQ(state.dcp_y, 199);  // the window's origin is the viewport's bottom left
    // The line pipeline now has a first stage.
    EXPECT_NE(state.line_head, nullptr);
}

// NDC space 2 by 1 is relatively wider than the screen: it takes the full
// width and 199 / 0.648 / 2 = 153.55 rows.
TEST_F(transformation, wide_ndc_space_uses_the_full_width) {
    package::set_ndc_space_2(2, 1);
    package::set_viewport_3(0, 2, 0, 1, 0, 1);
    package::make_view_transformation();
    EXPECT_NEAR(state.rot[0][0], 159.5 * 2, 1e-9);  // xscale 159.5 over a viewport 2 wide
    // The expected value is rounded to three decimals (199 / 0.648 / 2 = 153.5494), hence the
    // wider tolerance than for x.
    EXPECT_NEAR(state.rot[1][1], -153.549, 1e-3);
    EXPECT_NEAR(state.rot[1][3], 153.549, 1e-3);
    EXPECT_EQ(state.wmax1, 319);
    EXPECT_EQ(state.wmax2, 153);
}

// On the 200-row screen with the device's own proportions, height_used is
// 199 / 0.648 / (1 / 0.648), a hair below 199, so the bottom row of the
// viewport truncates to 198.
TEST_F(transformation, device_proportions_leave_height_used_just_under_199) {
    package::set_ndc_space_2(1.0, 0.648);
    package::make_view_transformation();
    // Computed with the same operations in the same order as the value it is compared with.
    // Simplifying it to 199.0 would lose the rounding error that this test is about, and the exact
    // comparison below would fail.
    const double height_used = 199.0 / 0.648 / (1.0 / 0.648);
    EXPECT_LT(height_used, 199.0);
    EXPECT_EQ(state.rot[1][3], height_used);
    EXPECT_EQ(state.wmax1, 319);
    EXPECT_EQ(state.wmax2, 198);
}

// One row of the repair table: a bad parameter, the whole console text it must produce, and a
// check of the state after the repair. The text is compared in full, so a second, unexpected
// message fails the row too.
struct repair_case {
    const char* what;
    std::function<void()> set;
    std::string message;
    bool persists;  // the repair is written back, so the next call is silent
    std::function<void()> check;
};

// There are two kinds of repair. Some write a usable value back into the state, so the next
// transformation finds nothing to report; others substitute a value for the current computation
// only, leave the caller's parameter as it was, and report again each time.
TEST_F(transformation, repairs_report_each_bad_parameter) {
    const repair_case cases[] = {
        {"zero normal", [] { package::set_view_plane_normal(0, 0, 0); },
         "view plane normal has no length\n", false,
         [] {
             // The stored normal stays zero; the matrix still equals that of the default view, so
             // the substitute was used only in the working values.
             EXPECT_EQ(state.vpn.z, 0.0);
             EXPECT_NEAR(state.rot[0][0], 206.712, 1e-9);
         }},
        {"zero up", [] { package::set_view_up_3(0, 0, 0); }, "up vector has no length\n", true,
         [] {
             // This repair is written back: the zero vector in the state is replaced by the
             // default up direction, y.
             EXPECT_EQ(state.up.x, 0.0);
             EXPECT_EQ(state.up.y, 1.0);
             EXPECT_EQ(state.up.z, 0.0);
         }},
        {"up along the normal", [] { package::set_view_up_3(0, 0, 5); },
         "view plane normal and up vector are in same direction\n", false,
         [] {
             // u = (1, 0, 0) and v = (0, 1, 0), as with the default up.
             EXPECT_NEAR(state.rot[0][0], 206.712, 1e-9);
             EXPECT_NEAR(state.rot[1][1], -199, 1e-9);
             EXPECT_EQ(state.up.z, 5.0);
         }},
        {"zero projection vector", [] { package::set_parallel(0, 0, 0); },
         "parallel/perspective vector has no length\n", true, [] { EXPECT_EQ(state.p.z, 1.0); }},
        {"zero ndc width", [] { package::set_ndc_space_2(0, 1); }, "invalid ndc coordinate limits",
         true,
         [] {
             EXPECT_EQ(state.ndc_width, 1.0);
             EXPECT_EQ(state.ndc_height, 1.0);
         }},
        {"viewport beyond ndc space", [] { package::set_viewport_3(0.2, 1.5, 0.1, 0.5, 0, 1); },
         "invalid viewport", true,
         [] {
             // All four x and y bounds are replaced, not just the bad one: vp_ymin 0.1 and vp_ymax
             // 0.5 were within NDC space, yet they become 0 and 1.
             EXPECT_EQ(state.vp_xmin, 0.0);
             EXPECT_EQ(state.vp_xmax, 1.0);
             EXPECT_EQ(state.vp_ymin, 0.0);
             EXPECT_EQ(state.vp_ymax, 1.0);
         }},
        {"inverted viewport", [] { package::set_viewport_3(0.5, 0.4, 0, 1, 0, 1); },
         "invalid viewport", true, [] { EXPECT_EQ(state.vp_xmin, 0.0); }},
        {"both ndc and viewport run on",
         [] {
             // Written directly because the NDC setter would also pull in the viewport bounds. The
             // viewport's own fault, the minimum of -0.1, comes from the next call. Neither
             // message ends in a newline, so the two run together.
             state.ndc_height = -1;
             package::set_viewport_3(-0.1, 1, 0, 1, 0.25, 0.75);
         },
         "invalid ndc coordinate limitsinvalid viewport", true,
         [] {
             EXPECT_EQ(state.vp_xmin, 0.0);
             EXPECT_EQ(state.vp_zmin, 0.25);  // the z bounds are neither tested nor changed
             EXPECT_EQ(state.vp_zmax, 0.75);
         }},
        {"centre of projection beside vrp", [] { package::set_perspective(1, 0, 0); },
         "can't project view reference point onto view plane \n", false, [] {}},
        {"centre of projection in the view plane",
         [] {
             package::set_perspective(0, 0, 2);
             package::set_view_plane_distance(2);
         },
         "center of projection is in view plane \n", true,
         [] { EXPECT_EQ(state.view_distance, 0.0); }},
    };
    // A row goes through two transformations. The package reset at the top matters because
    // persistent repairs, and the bad parameters that are not repaired, would otherwise carry over
    // into the next row.
    for (const repair_case& c : cases) {
        SCOPED_TRACE(c.what);
        package::testing::reset();
        host::testing::reset();
        platform::testing::reset();
        c.set();
        package::make_view_transformation();
        EXPECT_EQ(console(), c.message);
        c.check();
        package::make_view_transformation();
        // The second call gets the parameters as the first one left them. For example, a view
        // distance repaired from 2 to 0 no longer meets the centre of projection at 2 and stays
        // silent, while a zero normal is reported again.
        EXPECT_EQ(console(), c.persists ? "" : c.message);
    }
}

// Centre of projection 5 in front of vrp, view plane through vrp: W = 1 -
// 0.2 z, so the plane z = 0 is drawn as by parallel projection and z = -5
// lands halfway towards the window origin (device 0, 199).
TEST_F(transformation, perspective_divides_by_the_depth_from_the_centre) {
    package::make_view_transformation();
    package::move_abs_3(0.5, 0.5, 0);
    // These positions, about (103.356, 99.5), come from the default parallel view and are the
    // reference for the perspective cases. They must be read before the next transformation and
    // move replace them.
    const double parallel_x = state.tcp_x;
    const double parallel_y = state.tcp_y;

    package::set_perspective(0, 0, 5);
    package::make_view_transformation();
    EXPECT_EQ(console(), "");
    struct depth_case {
        double z, w, x, y;
    };
    // Distances are measured from the window origin at device (0, 199) and divided by W. For z =
    // -5, W = 1 + 1 = 2 and the point lands at about (51.678, 149.25). For z = 2.5, W = 0.5
    // doubles the distance, which gives about (206.712, 0).
    const depth_case cases[] = {
        {0, 1, parallel_x, parallel_y},
        {-5, 2, (parallel_x + 0) / 2, (parallel_y + 199) / 2},
        {2.5, 0.5, 2 * parallel_x, 2 * parallel_y - 199},
    };
    for (const depth_case& c : cases) {
        SCOPED_TRACE(c.z);
        package::move_abs_3(0.5, 0.5, c.z);
        EXPECT_NEAR(state.tcp_w, c.w, 1e-12);
        // Under perspective tcp_x and tcp_y are still multiplied by W, so they are not device
        // coordinates until divided by tcp_w.
        EXPECT_NEAR(state.tcp_x / state.tcp_w, c.x, 1e-9);
        EXPECT_NEAR(state.tcp_y / state.tcp_w, c.y, 1e-9);
    }
}

// With the parallel direction (1, 0, 1), su = -1: row 0's z coefficient is
// -sx under right-handed coordinates, and +sx when only the handedness
// changes.
TEST_F(transformation, handedness_flips_the_z_column) {
    package::set_parallel(1, 0, 1);
    package::make_view_transformation();
    EXPECT_NEAR(state.rot[0][2], -206.712, 1e-9);
    package::set_handedness(1);
    package::make_view_transformation();
    // The stored direction keeps its z of 1, since it was set before the handedness changed. The
    // new sign therefore comes from the transformation itself.
    EXPECT_NEAR(state.rot[0][2], 206.712, 1e-9);
}

// Row 2 under parallel projection is the depth along the unit normal from
// vrp, so the front and back limits are planes at those distances.
TEST_F(transformation, parallel_depth_is_the_distance_along_the_normal) {
    package::set_view_reference_point(1, 2, 3);
    package::set_view_plane_normal(0, 3, 4);  // unit normal (0, 0.6, 0.8)
    package::set_view_up_3(1, 0, 0);
    package::make_view_transformation();
    package::set_back_clipping(1);
    struct depth_case {
        double x, y, z, w;
    };
    // Depth is 0.6 * (y - 2) + 0.8 * (z - 3). One step in both y and z gives 0.6 + 0.8 = 1.4; the
    // third point is one unit normal away and gives 0.36 + 0.64 = 1, its x of 9 adding nothing; z
    // = 1 lies behind the reference point and gives -1.6.
    const depth_case cases[] = {
        {1, 2, 3, 0}, {1, 3, 4, 1.4}, {9, 2 + 0.6, 3 + 0.8, 1}, {1, 2, 1, -1.6}};
    for (const depth_case& c : cases) {
        package::move_abs_3(c.x, c.y, c.z);
        EXPECT_NEAR(state.tcp_w, c.w, 1e-12) << c.x << "," << c.y << "," << c.z;
    }
}

// A zero window divides by zero in the window mapping; the caller must
// avoid it, but nothing it leads to may be undefined: no line is drawn and
// no point is visible.
TEST_F(transformation, a_zero_window_draws_nothing) {
    // The recorder is in place before any line is drawn, so a segment that got through to
    // draw_line would appear in calls.
    record_draw_line();
    package::set_window(0.5, 0.5, 0.5, 0.5);
    package::make_view_transformation();
    EXPECT_EQ(console(), "");
    package::set_window_clipping(1);
    package::line_abs_3(0.25, 0.75, 0);
    package::line_abs_3(0.5, 0.5, 0);
    // The point (0.5, 0.5) is the whole of the empty window, and even there nothing counts as
    // visible. The steps that follow repeat the test without window clipping, so the result does
    // not rest on the clipping stage.
    EXPECT_FALSE(package::point_visible());
    package::set_window_clipping(0);
    package::line_abs_3(1, 1, 0);
    EXPECT_FALSE(package::point_visible());
    EXPECT_EQ(calls, stage_calls{});
}

// The whole -d printout for the default view on the 320x200 device. Under
// parallel projection q and e are not computed and print 0. The run stops
// for a key twice: after the working values and after the state dump.
TEST_F(transformation, debug_prints_working_values_and_the_view_state) {
    state.view_debug = 1;
    // The two keys differ so that their echoes, the lone 1 and 2 in the expected text, show where
    // each stop occurs.
    platform::testing::set_keys("12");
    package::make_view_transformation();
    // The text is compared character by character, including the minus sign of -0.000000. That
    // sign belongs to a negative zero, so rearranging the arithmetic can change the printout
    // although the values stay equal.
    EXPECT_EQ(console(),
              "persp_proj = 0, p = (0.000000,0.000000,1.000000)\n"
              "up = (  0.000000,  1.000000,  0.000000) \n"
              "vp = 206.712000                0.000000 \n"
              "                 -199.000000  199.000000 \n"
              "                                   1    \n"
              "skew = 1        -0.000000 \n"
              "          1     -0.000000 \n"
              "                 0.000000 \n"
              "u,v,n=    1.000000    0.000000    0.000000   -0.000000 \n"
              "          0.000000    1.000000    0.000000   -0.000000 \n"
              "          0.000000    0.000000    1.000000    0.000000 \n"
              "vrp = 1           -0.000000 \n"
              "          1       -0.000000 \n"
              "              1   -0.000000 \n"
              "                  1  \n"
              "rot= 206.712000    0.000000    0.000000    0.000000 \n"
              "      -0.000000  -199.000000   -0.000000  199.000000 \n"
              "       0.000000    0.000000    1.000000    0.000000 \n"
              "width_used= 206.7  height_used= 199.0 \n"
              "xscale= 206.712000  yscale= 199.000000 \n"
              "1"
              "umin = 0.000000       vmin = 0.000000        wmin = 0.000000 \n"
              "umax = 1.000000       vmax = 1.000000        wmax = 1.000000 \n"
              "vp_xmin = 0.000000    vp_ymin = 0.000000     vp_zmin = 0.000000 \n"
              "vp_xmax = 1.000000    vp_ymax = 1.000000     vp_zmax = 1.000000 \n"
              "ndc_width = 1.000000  ndc_height = 1.000000  ndc_depth = 1.000000 \n"
              "wmin1 = 0   wmin2 = 0 \n"
              "wmax1 = 206   wmax2 = 199 \n"
              "c_left   = (  0.000000,  0.000000,  0.000000,  0.000000) \n"
              "c_right  = (  0.000000,  0.000000,  0.000000,  0.000000) \n"
              "c_bottom = (  0.000000,  0.000000,  0.000000,  0.000000) \n"
              "c_top    = (  0.000000,  0.000000,  0.000000,  0.000000) \n"
              "c_near   = (  0.000000,  0.000000,  1.000000,  0.000000) \n"
              "c_far    = (  0.000000,  0.000000, -1.000000, -1.000000) \n"
              "2");
}

// Repairs are made between the printouts, not all in advance: the projection line comes first,
// then the message, then the up vector, which already shows the repaired value (0, 1, 0).
TEST_F(transformation, debug_shows_repairs_in_step_order) {
    state.view_debug = 1;
    package::set_view_up_3(0, 0, 0);
    package::make_view_transformation();
    const std::string out = console();
    const auto p = out.find("persp_proj = 0");
    const auto repair = out.find("up vector has no length\n");
    const auto up = out.find("up = (  0.000000,  1.000000,  0.000000) \n");
    ASSERT_NE(repair, std::string::npos);
    EXPECT_LT(p, repair);
    EXPECT_LT(repair, up);
}

}  // namespace
}  // namespace viewing_test
