#include "app/program.h"

#include <algorithm>

#include "app/axes.h"
#include "app/axis_scaling.h"
#include "app/data_input.h"
#include "app/notes.h"
#include "app/plot_data.h"
#include "package/package.h"
#include "platform/int16_conversion.h"
#include "platform/pc.h"

namespace app {

namespace {

// Texts of the program driver.
constexpr const char* banner = "KURVO version %s, interface version %s for %s \n";
constexpr const char* limit_out_of_range = "axis limit %g out of range\n";

// Limits that no window can hold end the run here, in text mode, like every
// other error of the input.
void check_limits(double lo, double hi, int16_t log) {
    if (limits_in_range(lo, hi, log)) return;
    double bad = limits_in_range(lo, lo, log) ? hi : lo;
    platform::console_printf(limit_out_of_range, bad);
    platform::exit_program(1);
}

}  // namespace

int16_t label_width_estimate(int16_t x_log, double x_min, double x_max) {
    if (x_log) return 3;
    int16_t width = 4;
    if (x_min < 0) width = static_cast<int16_t>(width + 1);
    if (x_max - x_min < 0.01)
        width = static_cast<int16_t>(width + 3);
    else if (x_max - x_min > 1000)
        width = static_cast<int16_t>(width + 2);
    return width;
}

void lay_out(plot_settings& s, const driver::device_record& d) {
    int16_t rows = static_cast<int16_t>(d.dev_height / d.dev_char_height);
    int16_t cols = static_cast<int16_t>(d.dev_width / d.dev_char_width);
    if (s.title_given) s.plot_height = s.plot_height - 1.5 / rows;
    if (s.axis_numbers) {
        s.plot_x = s.plot_x + 9.0 / cols;
        s.plot_width = s.plot_width - 9.0 / cols;
        s.plot_y = s.plot_y + 1.5 / rows;
        s.plot_height = s.plot_height - 1.5 / rows;
    }
    int16_t label_width = label_width_estimate(s.x_log, s.x_min, s.x_max);
    double columns = s.plot_width * d.dev_width / d.dev_char_width;
    if (columns <= int32_t{label_width} * s.x_ticks)
        s.x_ticks = platform::to_int16_trunc(columns / label_width);
    double lines = s.plot_height * d.dev_height / d.dev_char_height;
    if (lines <= s.y_ticks) s.y_ticks = platform::to_int16_trunc(lines);
    s.plot_height = s.plot_height * d.dev_ndc_height;
    s.plot_y = s.plot_y * d.dev_ndc_height;
    s.plot_width = s.plot_width * d.dev_ndc_width;
    s.plot_x = s.plot_x * d.dev_ndc_width;
}

void complete_empty_limits(plot_settings& s) {
    if (s.last_point >= 0) return;
    if (s.x_limit_count == 0) s.x_min = 0.0;
    if (s.x_limit_count <= 1) s.x_max = 1.0;
    if (s.y_limit_count == 0) s.y_min = 0.0;
    if (s.y_limit_count <= 1) s.y_max = 1.0;
}

void program(int argc, char** argv) {
    plot_settings& s = settings;
    const driver::device_record& d = driver::device;
    platform::console_printf(banner, program_version, d.dev_interface_version, d.dev_name);
    read_data(argc, argv);
    complete_empty_limits(s);
    check_limits(s.x_min, s.x_max, s.x_log);
    check_limits(s.y_min, s.y_max, s.y_log);

    package::initialize_package(0, 0, 2);
    package::init_view_surface(1);
    package::set_ndc_space_2(d.dev_ndc_width, d.dev_ndc_height);
    const layout_fractions asked{s.plot_width, s.plot_height, s.plot_x, s.plot_y};
    lay_out(s, d);
    package::set_viewport_3(s.plot_x, s.plot_x + s.plot_width, s.plot_y, s.plot_y + s.plot_height,
                            0.0, 1.0);
    package::set_window_clipping(1);
    scale_axes(s.x_min, s.x_max, s.x_ticks, s.x_log, s.y_min, s.y_max, s.y_ticks, s.y_log);
    package::inquire_window(&s.x_min, &s.x_max, &s.y_min, &s.y_max);
    double viewport_before[4];
    package::inquire_viewport_2(&viewport_before[0], &viewport_before[1], &viewport_before[2],
                                &viewport_before[3]);
    package::make_view_transformation();
    // The viewing transformation replaces a viewport that does not fit the
    // screen by the whole of it.
    double viewport_after[4];
    package::inquire_viewport_2(&viewport_after[0], &viewport_after[1], &viewport_after[2],
                                &viewport_after[3]);
    const bool viewport_replaced =
        !std::equal(viewport_before, viewport_before + 4, viewport_after);
    driver::set_color(d.dev_max_color);
    draw_axes(s.axis_numbers, s.grid_style, s.plot_width, s.plot_height);
    plot_data();
    if (s.title_given) {
        // The title stands above the window: a tenth of the x range in from
        // the left edge, a fiftieth of the y range above the top edge.
        package::set_window_clipping(0);
        package::move_abs_3(s.x_min * 0.9 + s.x_max * 0.1, s.y_max * 1.02 - s.y_min * 0.02,
                            package::state.cp_z);
        package::text(s.title);
        package::set_window_clipping(1);
    }
    package::invalidate_view();
    driver::set_text_cursor(0, 0);
    // Data from the standard input may have been a redirected file; the key
    // then comes from the console device that data input opened.
    if (s.from_stdin)
        platform::read_char(s.input);
    else
        platform::read_key_with_echo();
    driver::text_mode();
    // Notes about the picture come once it is gone, so that none is written
    // over a picture shown in the terminal.
    if (viewport_replaced) note_viewport(asked, s, d);
    note_invisible_curves(s, d);
    platform::exit_program(0);
}

}  // namespace app
