// A chart drawn with the package directly, on the 320x200 screen in four
// colours: two series of monthly values, one a solid line with boxes, the
// other dashed with triangles, over a frame with ticks, numbers and a
// legend.
#include <kurvo/embed.h>

#include <cstdio>

namespace {

constexpr int months = 12;
// Mean rainfall (mm) and sunshine (hours a day), January to December.
constexpr double rainfall[months] = {62, 48, 55, 51, 63, 70, 78, 72, 56, 66, 69, 67};
constexpr double sunshine[months] = {1.6, 2.6, 3.9, 5.6, 6.8, 7.0, 7.2, 6.6, 5.0, 3.4, 1.9, 1.3};

// The window: months 0.5 to 12.5 across, 0 to 100 up (sunshine drawn ten
// times over, so that both series share the axis).
constexpr double x_min = 0.5, x_max = 12.5, y_min = 0.0, y_max = 100.0;

// The text at a world point. It sets no clipping: it is called only where
// window clipping is off (as it starts, and again after the series), so
// that the text may stand outside the plot area.
void text_at(double x, double y, const char* words) {
    package::move_abs_3(x, y, 0.0);
    package::text(words);
}

void draw_frame_and_ticks() {
    const double x[] = {x_min, x_max, x_max, x_min};
    const double y[] = {y_min, y_min, y_max, y_max};
    package::polygon_abs_2(x, y, 4);
    char number[8];
    for (int m = 1; m <= months; m += 1) {
        package::move_abs_3(m, y_min, 0.0);
        package::line_abs_3(m, y_min + 2.5, 0.0);
        if (m % 2 == 1) {
            std::snprintf(number, sizeof number, "%d", m);
            text_at(m - 0.1, y_min - 9.0, number);
        }
    }
    for (int v = 0; v <= 100; v += 20) {
        package::move_abs_3(x_min, v, 0.0);
        package::line_abs_3(x_min + 0.2, v, 0.0);
        std::snprintf(number, sizeof number, "%3d", v);
        text_at(x_min - 1.9, v, number);
    }
}

// A series as a polyline in the current style, and a marker at each point.
void draw_series(const double* values, double scale, int16_t style, int16_t marker) {
    double x[months], y[months];
    for (int m = 0; m < months; ++m) {
        x[m] = m + 1;
        y[m] = values[m] * scale;
    }
    package::set_line_style(style);
    package::polyline_abs_2(x, y, months);
    package::set_marker_type(marker);
    for (int m = 0; m < months; ++m) package::marker_abs_3(x[m], y[m], 0.0);
}

// One row of the legend, in the empty lower middle of the plot: a piece of
// line, its marker and its words.
void legend_row(double y, int16_t style, int16_t marker, const char* words) {
    package::set_line_style(style);
    package::move_abs_3(4.6, y, 0.0);
    package::line_abs_3(5.8, y, 0.0);
    package::set_marker_type(marker);
    package::marker_abs_3(5.2, y, 0.0);
    text_at(6.2, y, words);
}

void draw(int, char**) {
    const driver::device_record& d = driver::device;
    package::set_ndc_space_2(d.dev_ndc_width, d.dev_ndc_height);
    // Room on the left for the numbers, below for the months, above for
    // the title.
    package::set_viewport_3(0.14, 0.98, 0.07, 0.56, 0.0, 1.0);
    package::set_window(x_min, x_max, y_min, y_max);
    package::make_view_transformation();

    driver::set_color(3);
    draw_frame_and_ticks();
    text_at(x_min, 116.0, "Rain and sun, month by month");
    text_at(5.8, -20.0, "month");

    package::set_window_clipping(1);
    driver::set_color(2);
    draw_series(rainfall, 1.0, 0, 6);
    driver::set_color(1);
    draw_series(sunshine, 10.0, 2, 9);
    package::set_window_clipping(0);

    driver::set_color(2);
    legend_row(24.0, 0, 6, "rain, mm");
    driver::set_color(1);
    legend_row(10.0, 2, 9, "sun, h x 10");
}

}  // namespace

int main(int argc, char** argv) {
    return kurvo::run(argc, argv, draw, kurvo::graphics_mode::mode_4);
}
