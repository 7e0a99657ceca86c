// The application's reset: what a run leaves in the settings record, the two
// axis records and the heap goes back to the program-start values, so that
// runs in one process (tests, fuzz targets, benchmarks) start alike.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/axis_scaling.h"
#include "tests/app/input_harness.h"

namespace {

class app_reset_test : public input_test::input_fixture {
protected:
    // A run's state: options and data read from the standard input (log x
    // axis, a quoted title in its heap buffer, styles, labels, a plot height,
    // generated abscissas), both axes scaled, and a heap limit.
    void leave_a_run_behind() {
        platform::testing::set_standard_input("10 1 first\n100 2\n1000 -3 last\n");
        ASSERT_EQ(read_data({"-xl", "10", "10000", "-l", "\"Run", "one\"", "-m", "5", "-7", "-n",
                             "-g", "2", "-h", "0.5", "-a", "0.5"}),
                  std::nullopt)
            << platform::testing::take_console_output();
        const app::plot_settings& s = app::settings;
        app::scale_axes(s.x_min, s.x_max, s.x_ticks, s.x_log, s.y_min, s.y_max, s.y_ticks, s.y_log);
        app::testing::set_heap_blocks(0);
    }
};

void expect_at_start(const app::axis& a, const char* which) {
    const app::axis start{};
    EXPECT_EQ(a.min, start.min) << which;
    EXPECT_EQ(a.max, start.max) << which;
    EXPECT_EQ(a.log, start.log) << which;
    EXPECT_EQ(a.n_major, start.n_major) << which;
    EXPECT_EQ(a.n_minor, start.n_minor) << which;
}

TEST_F(app_reset_test, puts_both_axis_records_back) {
    leave_a_run_behind();
    ASSERT_EQ(app::x_axis.log, 1);
    ASSERT_EQ(app::x_axis.n_major, 3);
    ASSERT_GT(app::y_axis.n_major, 1);
    app::testing::reset();
    expect_at_start(app::x_axis, "x_axis");
    expect_at_start(app::y_axis, "y_axis");
}

// A field of the settings record, by name.
template <typename value>
struct settings_field {
    const char* name;
    value app::plot_settings::*member;
};

// The fields that leave_a_run_behind changes.
constexpr settings_field<double> changed_reals[] = {
    {"plot_height", &app::plot_settings::plot_height},
    {"abscissa_start", &app::plot_settings::abscissa_start},
    {"abscissa_step", &app::plot_settings::abscissa_step},
    {"x_min", &app::plot_settings::x_min},
    {"x_max", &app::plot_settings::x_max},
    {"y_min", &app::plot_settings::y_min},
    {"y_max", &app::plot_settings::y_max},
};
constexpr settings_field<int16_t> changed_counts[] = {
    {"title_given", &app::plot_settings::title_given},
    {"axis_numbers", &app::plot_settings::axis_numbers},
    {"grid_style", &app::plot_settings::grid_style},
    {"x_log", &app::plot_settings::x_log},
    {"from_stdin", &app::plot_settings::from_stdin},
    {"x_limit_count", &app::plot_settings::x_limit_count},
    {"auto_abscissa", &app::plot_settings::auto_abscissa},
    {"abscissa_count", &app::plot_settings::abscissa_count},
    {"last_point", &app::plot_settings::last_point},
    {"label_count", &app::plot_settings::label_count},
};

TEST_F(app_reset_test, puts_the_settings_record_back) {
    leave_a_run_behind();
    const app::plot_settings start;
    const app::plot_settings& s = app::settings;
    for (const auto& f : changed_reals) ASSERT_NE(s.*f.member, start.*f.member) << f.name;
    for (const auto& f : changed_counts) ASSERT_NE(s.*f.member, start.*f.member) << f.name;
    app::testing::reset();
    for (const auto& f : changed_reals) EXPECT_EQ(s.*f.member, start.*f.member) << f.name;
    for (const auto& f : changed_counts) EXPECT_EQ(s.*f.member, start.*f.member) << f.name;
    EXPECT_STREQ(s.title, start.title);
    EXPECT_EQ(s.x_values, nullptr);
    EXPECT_EQ(s.y_values, nullptr);
    EXPECT_EQ(s.input, nullptr);
    EXPECT_EQ(std::memcmp(s.curve_styles, start.curve_styles, sizeof s.curve_styles), 0);
    EXPECT_EQ(std::memcmp(s.label_point, start.label_point, sizeof s.label_point), 0);
}

TEST_F(app_reset_test, lifts_the_heap_limit_and_takes_a_new_title_buffer) {
    leave_a_run_behind();
    EXPECT_EQ(app::take_heap(8), nullptr);
    app::testing::reset();
    void* block = app::take_heap(8);
    EXPECT_NE(block, nullptr);
    std::free(block);
    // The next run's quoted title has a buffer of its own to be written in.
    EXPECT_EQ(app::parse_option(2, words({"-l", "\"two\""})), 2);
    EXPECT_STREQ(app::settings.title, "two");
}

}  // namespace
