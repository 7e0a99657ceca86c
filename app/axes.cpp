#include "app/axes.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/axis_scaling.h"
#include "app/tick_label_format.h"
#include "driver/device.h"
#include "package/package.h"

namespace app {

namespace {

// World units per NDC unit (or any such ratio); 0 across a viewport of no
// extent, where every world value falls on the same pixel and no length
// can be given.
double ratio_or_zero(double numerator, double denominator) {
    if (denominator == 0.0) return 0.0;
    return numerator / denominator;
}

// Draws along one axis line. "along" is the coordinate that runs with the
// axis, "across" the one in which the ticks stand.
class axis_pen {
public:
    explicit axis_pen(bool vertical) : vertical_(vertical) {}

    void move(double along, double across) const {
        if (vertical_)
            package::move_abs_3(across, along, package::state.cp_z);
        else
            package::move_abs_3(along, across, package::state.cp_z);
    }
    void line(double along, double across) const {
        if (vertical_)
            package::line_abs_3(across, along, package::state.cp_z);
        else
            package::line_abs_3(along, across, package::state.cp_z);
    }
    // Back to the axis line after a tick: along the tick again on a device
    // that asks for retracing, else by a move.
    void back_to_axis(double along, double at) const {
        if (driver::device.dev_retrace)
            line(along, at);
        else
            move(along, at);
    }

private:
    bool vertical_;
};

// Every tick stands at the end of its interval: none at from, a major tick
// at every major position after it, to included. A major tick is the last
// minor tick of its interval continued to the major length. Positions are
// accumulated by repeated addition.
void draw_axis(const axis_pen& pen, double from, double to, int log, int n_major, int n_minor,
               double at, double minor, double major) {
    double x = from;
    pen.move(from, at);
    // scale_axis gives every axis at least one major and one minor interval.
    if (n_major < 1 || n_minor < 1) return;
    if (!log) {
        double d = (to - from) / n_minor;
        int k = n_minor / n_major;
        for (int i = 0; i < n_major; ++i) {
            for (int j = 0; j < k; ++j) {
                pen.back_to_axis(x, at);
                x = x + d;
                pen.line(x, at);
                pen.line(x, at + minor);
            }
            pen.line(x, at + major);
        }
        return;
    }
    double d = (to - from) / n_major;
    for (int i = 0; i < n_major; ++i) {
        if (n_minor > n_major) {
            for (double g : decade_step) {
                pen.back_to_axis(x, at);
                x = x + g * d;
                pen.line(x, at);
                pen.line(x, at + minor);
            }
            pen.line(x, at + major);
        } else {
            pen.back_to_axis(x, at);
            x = x + d;
            pen.line(x, at);
            pen.line(x, at + major);
        }
    }
}

// The labels of one axis: linear labels with the axis's format applied to
// the value times label_scale, log labels as 1e and the decade exponent.
class label_maker {
public:
    explicit label_maker(const axis& a) : log_(a.log) {
        if (!log_) label_scale_ = tick_label_format(format_, a.min, a.max, a.n_major);
    }
    // The text of the label of value, and its length in characters.
    double make(double value) {
        if (log_) {
            // A decade exponent of minus zero (the ceiling of a small
            // negative logarithm) is written 1e0.
            std::snprintf(text_, label_buffer_size, "1e%1.0f", value);
            drop_minus_zero(text_ + 2);
        } else {
            std::snprintf(text_, label_buffer_size, format_, value * label_scale_);
            drop_minus_zero(text_);
        }
        return static_cast<double>(std::strlen(text_));
    }
    const char* text() const { return text_; }

private:
    int16_t log_;
    double label_scale_ = 1.0;
    char format_[label_buffer_size] = "";
    char text_[label_buffer_size] = "";
};

// The labels of the vertical axis, from the top down, spread from cell_dy
// below the top edge to the bottom edge, each ending one cell to the left
// of the left edge.
void write_y_labels(double cell_dx, double cell_dy) {
    if (y_axis.n_major < 1) return;
    label_maker labels(y_axis);
    double p = y_axis.max - cell_dy;
    double v = y_axis.max;
    double p_step = ((y_axis.max - cell_dy) - y_axis.min) / y_axis.n_major;
    double v_step = (y_axis.max - y_axis.min) / y_axis.n_major;
    for (int i = 0; i <= y_axis.n_major; ++i) {
        double length = labels.make(v);
        package::move_abs_3(x_axis.min - (length + 1) * cell_dx, p, package::state.cp_z);
        package::text(labels.text());
        p = p - p_step;
        v = v - v_step;
    }
}

// The labels of the horizontal axis, from left to right, 1.5 cell_dy below
// the bottom edge, each ending at the x of its tick.
void write_x_labels(double cell_dx, double cell_dy) {
    if (x_axis.n_major < 1) return;
    label_maker labels(x_axis);
    double u = x_axis.min;
    double y = y_axis.min - 1.5 * cell_dy;
    double u_step = (x_axis.max - x_axis.min) / x_axis.n_major;
    for (int i = 0; i <= x_axis.n_major; ++i) {
        double length = labels.make(u);
        package::move_abs_3(u - length * cell_dx, y, package::state.cp_z);
        package::text(labels.text());
        u = u + u_step;
    }
}

}  // namespace

void draw_x_axis(double from, double to, int log, int n_major, int n_minor, double at, double minor,
                 double major) {
    draw_axis(axis_pen(false), from, to, log, n_major, n_minor, at, minor, major);
}

void draw_y_axis(double from, double to, int log, int n_major, int n_minor, double at, double minor,
                 double major) {
    draw_axis(axis_pen(true), from, to, log, n_major, n_minor, at, minor, major);
}

// The major lengths the four axes receive, by grid style:
//   grid 1 (frame): left 2 tick_dx, top -2 tick_dy, bottom 2 tick_dy, right -2 tick_dx;
//   grid 2 (full):  left the full width, top 0, bottom the full height, right 0;
//   other nonzero:  left the full width, top 0, bottom 0, right minus the full width.
// With a major length of 0 the stroke at a major position runs back to the
// axis line, so that axis shows only minor ticks.
void draw_axes(int numbers, int grid, double w, double h) {
    if (grid == 0) return;
    const driver::device_record& dev = driver::device;
    double umin, umax, vmin, vmax;
    double vp_xmin, vp_xmax, vp_ymin, vp_ymax;
    package::inquire_window(&umin, &umax, &vmin, &vmax);
    package::inquire_viewport_2(&vp_xmin, &vp_xmax, &vp_ymin, &vp_ymax);
    double cell_dx =
        ratio_or_zero(umax - umin, vp_xmax - vp_xmin) * dev.dev_char_width / dev.dev_width;
    double cell_dy =
        ratio_or_zero(vmax - vmin, vp_ymax - vp_ymin) * dev.dev_char_height / dev.dev_height;
    double t = 0.01 * std::sqrt(w * w + h * h);
    double tick_dx = ratio_or_zero(t, w) * (x_axis.max - x_axis.min);
    double tick_dy = ratio_or_zero(t, h) * (y_axis.max - y_axis.min);
    double inset_x = tick_dx * 1e-7;
    double inset_y = tick_dy * 1e-7;

    double major_x, major_y;
    if (grid == 1) {
        major_x = 2 * tick_dx;
        major_y = 2 * tick_dy;
    } else {
        major_x = x_axis.max - x_axis.min;
        major_y = 0;
    }
    draw_y_axis(y_axis.min, y_axis.max, y_axis.log, y_axis.n_major, y_axis.n_minor,
                x_axis.min + inset_x, tick_dx, major_x);
    draw_x_axis(x_axis.min, x_axis.max, x_axis.log, x_axis.n_major, x_axis.n_minor,
                y_axis.max - inset_y, -tick_dy, -major_y);
    if (grid == 2) {
        major_x = 0;
        major_y = y_axis.max - y_axis.min;
    }
    draw_x_axis(x_axis.min, x_axis.max, x_axis.log, x_axis.n_major, x_axis.n_minor,
                y_axis.min + inset_y, tick_dy, major_y);
    draw_y_axis(y_axis.min, y_axis.max, y_axis.log, y_axis.n_major, y_axis.n_minor,
                x_axis.max - inset_x, -tick_dx, -major_x);

    if (!numbers) return;
    // The labels lie outside the window.
    package::set_window_clipping(0);
    write_y_labels(cell_dx, cell_dy);
    write_x_labels(cell_dx, cell_dy);
    package::set_window_clipping(1);
}

}  // namespace app
