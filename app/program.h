// The program driver: the whole run, and its own arithmetic apart from the
// run: the screen layout of the plot area and the limits of an input
// without points.
#pragma once

#include <cstdint>

#include "app/plot_settings.h"
#include "driver/device.h"

namespace app {

// The whole run, from the banner to the key wait, ending through
// platform::exit_program.
void program(int argc, char** argv);

// The program's own version, printed in the banner.
constexpr const char* program_version = "2.0";

// The estimated number of characters of one x-axis label, from the limits
// that data input left: 3 on a log axis; otherwise 4, one more for negative
// values, and 3 more for a range below 0.01 or else 2 more for one above
// 1000.
int16_t label_width_estimate(int16_t x_log, double x_min, double x_max);

// Shrinks and shifts the layout fractions of s for the title and the
// numbers, lowers the tick counts so that the labels fit, and turns the
// fractions into the viewport's NDC width, height, left x and bottom y.
void lay_out(plot_settings& s, const driver::device_record& d);

// An input without points leaves the limits that the data would supply at
// infinity and minus infinity; they become 0 and 1 (a blank frame, as for
// no data at all).
void complete_empty_limits(plot_settings& s);

}  // namespace app
