// The package's reset: what a run leaves in the state record and in the
// package's internal record (the current position's fit, the viewing
// transformation's working values, the fitted marker strokes) goes back to
// the program-start values, so that a run after testing::reset behaves as
// the first run of the program.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "driver/device.h"
#include "package/package.h"
#include "platform/pc.h"
#include "viewing_fixture.h"

namespace viewing_test {
namespace {

using package::state;

class package_reset : public viewing_fixture {
protected:
    // A run on the real device: the driver started and the markers fitted
    // to it, a perspective transformation (which computes every working
    // value), and the current position moved to a point with no place on
    // the device.
    static void leave_a_run_behind() {
        start_real_surface("4");
        package::set_perspective(0.0, 0.0, 5.0);
        package::make_view_transformation();
        package::set_parallel(0.0, 0.0, 1.0);
        package::move_abs_3(INFINITY, 0.0, 0.0);
        ASSERT_FALSE(package::point_visible());
        console();
    }

    // The fixture's clean start, after that run.
    void start_again() { SetUp(); }

    // The strokes of a plus at device (100, 50), through the identity view.
    static stage_calls plus_strokes() {
        driver::device.draw_line = record_call;
        identity_view();
        package::set_marker_type(2);
        calls.clear();
        package::marker_abs_3(100.0, 50.0, 0.0);
        return calls;
    }

    // The -d printout of a transformation of the default view.
    static std::string diagnostics() {
        state.view_debug = 1;
        platform::testing::set_keys("12");
        package::make_view_transformation();
        state.view_debug = 0;
        return console();
    }
};

TEST_F(package_reset, the_current_position_is_visible_again) {
    EXPECT_TRUE(package::point_visible());
    leave_a_run_behind();
    start_again();
    EXPECT_TRUE(package::point_visible());
}

TEST_F(package_reset, the_diagnostics_show_the_working_values_of_a_first_run) {
    // Under parallel projection q and e are not computed: they show what
    // the last transformation left, and a fresh start leaves 0.
    const std::string first = diagnostics();
    start_again();
    leave_a_run_behind();
    start_again();
    EXPECT_EQ(diagnostics(), first);
}

TEST_F(package_reset, markers_draw_their_unfitted_strokes_again) {
    const stage_calls first = plus_strokes();
    leave_a_run_behind();
    ASSERT_NE(plus_strokes(), first) << "the run fitted the strokes";
    start_again();
    EXPECT_EQ(plus_strokes(), first);
}

}  // namespace
}  // namespace viewing_test
