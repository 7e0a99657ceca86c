// Helpers shared by the package's own units; not part of its interface.
#pragma once

#include <cstdint>

#include "platform/int16_conversion.h"

namespace package {

using platform::saturate_int16;
using platform::to_int16_trunc;

// How the current device position (dcp_x, dcp_y) stands to the point it
// was converted from. Lines whose two ends are inside the stage box take
// the integer path from dcp; the others are cut in floating point first
// (primitives.cpp), and a point with no place on the device is invisible.
enum class device_fit : int16_t {
    inside,      // truncated exactly, within stage_box_min..stage_box_max
    outside,     // finite but beyond the stage box; dcp saturates at 16 bits
    not_finite,  // NaN or infinite
};

// Device coordinates that reach the line stages lie in this box: far
// beyond any screen, so dashes and wide-line copies look the same on the
// screen, yet with room for the stages' arithmetic on 16-bit coordinates.
constexpr double stage_box_min = -16384.0;
constexpr double stage_box_max = 16383.0;

// Whether the device point (x, y) truncates into the stage box.
device_fit classify_device_point(double x, double y);

// The fit of the current device position; set wherever dcp_x, dcp_y are.
extern device_fit dcp_fit;

// Sets dcp_x, dcp_y (truncated, saturated) and dcp_fit from a device point.
void set_device_position(double x, double y);

// Puts make_view_transformation's working values back to zero;
// reset_for_test calls it.
void reset_view_working_values();

// Puts the marker strokes back to their unfitted values; reset_for_test
// calls it.
void reset_markers_for_test();

}  // namespace package
