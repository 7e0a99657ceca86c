#include "app/axis_scaling.h"

#include <cmath>
#include <optional>
#include <utility>

#include "package/package.h"
#include "platform/int16_conversion.h"

namespace app {

axis x_axis;
axis y_axis;

namespace {

// The largest number of requested intervals taken as asked: with more, the
// major interval count could leave the 16-bit range.
constexpr int largest_interval_request = 20000;

// 256 units in the last place of a double, relative to its magnitude.
constexpr double smallest_relative_minor_step = 0x1p-44;

double hold_within(double value, double bound) {
    if (std::isnan(value)) return 0.0;
    if (value > bound) return bound;
    if (value < -bound) return -bound;
    return value;
}

// The range in which a single value lo is drawn when the unit range above
// it cannot be stepped through: as wide as lo is large (for a negative lo,
// up to zero), and at least one unit.
double single_value_top(double lo) { return lo + std::fmax(1.0, std::fabs(lo)); }

// The tidy linear axis for lo < hi and k requested intervals. Nothing when
// the range is too narrow for its magnitude to be stepped through: the step
// underflows, both limits fall on the same multiple of it, or a minor
// interval spans fewer than 256 units in the last place of the larger
// limit, so that the tick positions and label values, accumulated by
// repeated addition, would no longer be told apart.
std::optional<axis> tidy_linear(double lo, double hi, int k) {
    double a = (hi - lo) / k;
    if (!(a > 0.0)) return std::nullopt;
    double p = std::exp(std::floor(std::log10(a)) * std::log(10.0));
    if (!(p > 0.0)) return std::nullopt;
    double b = a / p;
    int i = 0;
    while (i <= 2 && step_limit[0][i] <= b) ++i;
    double s = step_mult[0][i] * p;
    double f = std::floor(lo / s);
    double low = f * s;
    double g = std::ceil(hi / s);
    double high = g * s;
    double count = g - f + 0.25;
    if (!(count >= 1.0) || !(high > low) || !std::isfinite(high - low)) return std::nullopt;
    int16_t majors = platform::to_int16_trunc(count);
    double q = 30.0 / majors;
    int j = 0;
    while (j <= 2 && step_limit[i][j] <= q) ++j;
    double minor_step = (high - low) / (step_mult[i][j] * majors);
    double magnitude = std::fmax(std::fabs(low), std::fabs(high));
    if (minor_step < magnitude * smallest_relative_minor_step) return std::nullopt;
    return axis{.min = low,
                .max = high,
                .log = 0,
                .n_major = majors,
                .n_minor = platform::to_int16_trunc(static_cast<double>(step_mult[i][j]) * majors)};
}

axis scale_linear(double lo, double hi, int t) {
    lo = hold_within(lo, largest_linear_limit);
    hi = hold_within(hi, largest_linear_limit);
    if (hi <= lo) hi = lo + 1.0;
    int k = 1;
    if (t > 2) k = t - 1;
    if (k > largest_interval_request) k = largest_interval_request;
    if (std::optional<axis> tidy = tidy_linear(lo, hi, k)) return *tidy;
    // A range narrower than the doubles can step through at its magnitude
    // (adding 1.0 to a large lo may even change nothing) is drawn as a
    // single value.
    if (std::optional<axis> tidy = tidy_linear(lo, single_value_top(lo), k)) return *tidy;
    // Not reached for limits held within the bound; it keeps the axis
    // defined whatever happens above.
    return axis{.min = 0.0, .max = 1.0, .log = 0, .n_major = 1, .n_minor = 10};
}

axis scale_log(double lo, double hi) {
    lo = hold_within(lo, largest_log_limit);
    hi = hold_within(hi, largest_log_limit);
    double low = std::floor(lo + 0.001);
    double high = std::ceil(hi - 0.001);
    int16_t majors = platform::to_int16_trunc(high - low + 0.1);
    // Reversed limits are taken in the right order, and all data on one
    // power of ten get the decade above it, so that the axis has at least
    // one decade to draw.
    if (majors < 1 && lo > hi) {
        std::swap(lo, hi);
        low = std::floor(lo + 0.001);
        high = std::ceil(hi - 0.001);
        majors = platform::to_int16_trunc(high - low + 0.1);
    }
    if (majors < 1) {
        high = low + 1.0;
        majors = 1;
    }
    return axis{.min = low,
                .max = high,
                .log = 1,
                .n_major = majors,
                .n_minor = majors > 10 ? majors : static_cast<int16_t>(9 * majors)};
}

}  // namespace

int16_t limits_in_range(double lo, double hi, int log) {
    double bound = log ? largest_log_limit : largest_linear_limit;
    return std::fabs(lo) <= bound && std::fabs(hi) <= bound;
}

axis scale_axis(double lo, double hi, int t, int log) {
    return log ? scale_log(lo, hi) : scale_linear(lo, hi, t);
}

void scale_axes(double x_lo, double x_hi, int x_ticks, int x_log, double y_lo, double y_hi,
                int y_ticks, int y_log) {
    x_axis = scale_axis(x_lo, x_hi, x_ticks, x_log);
    y_axis = scale_axis(y_lo, y_hi, y_ticks, y_log);
    package::set_window(x_axis.min, x_axis.max, y_axis.min, y_axis.max);
}

void reset_axes_for_test() {
    x_axis = axis{};
    y_axis = axis{};
}

}  // namespace app
