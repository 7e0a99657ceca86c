// What the package's own units share besides package.h: helpers and the
// record of the package's internals. Not part of its interface.
#pragma once

#include <cstdint>

#include "package/markers.h"
#include "package/package.h"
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

// Sets dcp_x, dcp_y (truncated, saturated) and internals.dcp_fit from a
// device point.
void set_device_position(double x, double y);

// make_view_transformation's working values, kept between calls for the
// diagnostics. Under parallel projection q and e are not computed and keep
// what they hold.
struct view_working_values {
    vector3 n, u, v;  // the viewing frame
    double u_offset;  // -(u.p), -(v.p): the frame matrix's fourth column
    double v_offset;
    double su, sv, q;  // the skew
    double e;          // depth of vrp beyond the centre of projection
    double p_length;
    double width_used, height_used, xscale, yscale;
    double sx, tx, sy, ty;  // vp: the window onto the device
};

// What the package's units keep for themselves between calls, beside
// package_state. testing::reset puts the whole record back at once.
struct package_internals {
    // The fit of the current device position; set wherever dcp_x, dcp_y are.
    device_fit dcp_fit = device_fit::inside;
    view_working_values view{};
    // The marker strokes in use: in stroke units from program start, fitted
    // to the device by init_view_surface.
    stroke_table strokes = marker_strokes;
};

extern package_internals internals;

// Scales the marker strokes in use to the shape of the device's pixels.
// Every call scales again what the previous one left.
void fit_markers_to_device();

}  // namespace package
