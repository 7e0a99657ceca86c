#include "app/plot_data.h"

#include "app/plot_settings.h"
#include "driver/device.h"
#include "package/package.h"

namespace app {

curve_look decode_style(int16_t n, int16_t max_color) {
    curve_look look{};
    if (n > 0) {
        int s = n % 10;
        int c = (n / 10) % 10;
        look.marker_mode = 0;
        look.line_style = static_cast<int16_t>(s != 0 ? s - 1 : 0);
        look.color = static_cast<int16_t>(max_color - c);
        look.line_width = static_cast<int16_t>(n / 100);
    } else if (n == 0) {
        look.marker_mode = 1;
        look.marker_type = 6;
        look.color = max_color;
    } else {
        int m = -n;  // int: -(-32768) fits
        look.marker_mode = 1;
        look.marker_type = static_cast<int16_t>(m % 10);
        // The colour digit is all digits above the units, so it can reach
        // 3276; the difference still fits and set_color masks it.
        look.color = static_cast<int16_t>(max_color - m / 10);
    }
    return look;
}

namespace {

void move_to_point(int i) {
    package::move_abs_3(settings.x_values[i], settings.y_values[i], package::state.cp_z);
}

// Sets the attributes of a curve that begins at point i; 1 for a marker
// curve. The line style and width stay as they are for markers.
int16_t begin_curve(int16_t style, int i) {
    curve_look look = decode_style(style, driver::device.dev_max_color);
    if (!look.marker_mode) {
        package::set_line_style(look.line_style);
        driver::set_color(look.color);
        package::set_line_width(look.line_width);
        move_to_point(i);
    } else {
        package::set_marker_type(look.marker_type);
        driver::set_color(look.color);
    }
    return look.marker_mode;
}

}  // namespace

void plot_data() {
    const plot_settings& p = settings;
    int i = 0;
    int s = 0;
    // Data input keeps s within the tables: the entry after the last label
    // never equals a later point, and reading stops at the 200th label. The
    // bounds below only keep a record filled by other hands from reading
    // past them.
    auto carries_label = [&](int point) { return s < max_labels && p.label_point[s] == point; };
    while (i <= p.last_point) {
        int16_t style = s < max_curve_styles ? p.curve_styles[s] : int16_t{1};
        int16_t marker_mode = begin_curve(style, i);
        bool new_curve = false;
        while (i <= p.last_point && !new_curve) {
            if (marker_mode)
                package::marker_abs_3(p.x_values[i], p.y_values[i], package::state.cp_z);
            else
                package::line_abs_3(p.x_values[i], p.y_values[i], package::state.cp_z);
            if (carries_label(i)) {
                package::text(p.label_text[s]);
                ++s;
                ++i;
                if (p.break_after_label)
                    new_curve = true;
                else
                    move_to_point(i - 1);
            } else {
                ++i;
                if (p.default_label_given) {
                    package::text(p.default_label);
                    move_to_point(i - 1);
                }
            }
        }
    }
    package::set_line_width(1);
    package::set_line_style(0);
    driver::set_color(driver::device.dev_max_color);
}

}  // namespace app
