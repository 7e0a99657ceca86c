// Axes, ticks, grid and numeric labels: four axis lines along the window's
// edges carrying minor and major ticks (or grid lines in place of major
// ticks), and the numbers at the major positions of the left and bottom axes.
#pragma once

#include <cstdint>

namespace app {

// The gaps log10(k + 1) - log10(k) for k = 1 .. 9, to three decimals: they
// place the minor ticks of a decade at 2, 3, ..., 9 times its power of ten.
constexpr double decade_step[9] = {0.301, 0.176, 0.125, 0.097, 0.079, 0.067, 0.058, 0.051, 0.046};

constexpr double decade_step_sum() {
    double sum = 0.0;
    for (double g : decade_step) sum += g;
    return sum;
}
static_assert(decade_step_sum() > 0.999999 && decade_step_sum() < 1.000001);

// numbers: nonzero writes the labels; grid: 0 none, 1 frame, 2 full grid
// (other nonzero values draw horizontal grid lines from both sides);
// w, h: the viewport's width and height in NDC.
void draw_axes(int numbers, int grid, double w, double h);

// One horizontal axis line at world y = at, from x = from to x = to, with
// ticks of the signed lengths minor and major (world y, positive toward
// larger y) at the end of every interval.
void draw_x_axis(double from, double to, int log, int n_major, int n_minor, double at, double minor,
                 double major);

// The same for a vertical axis line at world x = at, ticks along x.
void draw_y_axis(double from, double to, int log, int n_major, int n_minor, double at, double minor,
                 double major);

}  // namespace app
