// Axis scaling: tidy limits on steps of 1, 2, 5 or 10 times a power of ten
// (linear axes) or on whole decades (logarithmic axes), the number of major
// and minor intervals, and the package window set from them.
#pragma once

#include <cstdint>

namespace app {

// One scaled axis. Written only by scale_axes, read by the axis drawing.
struct axis {
    double min = 0.0;
    double max = 1.0;
    int16_t log = 0;
    int16_t n_major = 1;  // major intervals between min and max
    int16_t n_minor = 1;  // minor intervals between min and max, in all
};

extern axis x_axis;
extern axis y_axis;

// Row index: the step class, 0 for 1 x 10^k, 1 for 2, 2 for 5, 3 for 10.
// Row 0 also chooses the major step itself. The limits are sqrt 2, sqrt 10,
// sqrt 50 and sqrt 5 to three decimals: each choice takes the candidate
// nearest in ratio.
constexpr double step_limit[4][3] = {
    {1.414, 3.162, 7.071},
    {1.414, 1.414, 1.414},
    {2.236, 2.236, 2.236},
    {1.414, 3.162, 7.071},
};
constexpr int16_t step_mult[4][4] = {
    {1, 2, 5, 10},
    {1, 2, 2, 2},
    {1, 5, 5, 5},
    {1, 2, 5, 10},
};

static_assert(step_limit[0][0] * step_limit[0][0] > 1.99 &&
              step_limit[0][0] * step_limit[0][0] < 2.01);
static_assert(step_limit[0][2] * step_limit[0][2] > 49.9 &&
              step_limit[0][2] * step_limit[0][2] < 50.1);
static_assert(step_mult[0][3] == 10 && step_mult[3][3] == 10);
static_assert(step_mult[1][1] == 2 && step_mult[2][1] == 5);

// Limits beyond these magnitudes cannot be scaled into a window whose width
// is a finite double (linear), or into a decade count that fits a 16-bit int
// (logarithmic, in decades). The program refuses such limits before graphics
// mode; scale_axis holds them at the bound.
constexpr double largest_linear_limit = 1e307;
constexpr double largest_log_limit = 16000.0;

// 1 when lo and hi can be scaled as they are, 0 when one of them lies beyond
// the bound of its kind of axis (or is not a number).
int16_t limits_in_range(double lo, double hi, int log);

// The axis for data from lo to hi: with log 0, tidy linear limits on steps
// of 1, 2, 5 or 10 times a power of ten, about t - 1 major intervals asked
// for (one when t < 3); with log nonzero, whole decades (lo and hi in
// decades; t is not used). Every axis has at least one major interval and
// a whole number of minor intervals in each.
axis scale_axis(double lo, double hi, int t, int log);

// Scales both axes into x_axis and y_axis and sets them as the package's
// window.
void scale_axes(double x_lo, double x_hi, int x_ticks, int x_log, double y_lo, double y_hi,
                int y_ticks, int y_log);

// Puts both axis records back to their program-start values; part of
// testing::reset.
void reset_axes_for_test();

}  // namespace app
