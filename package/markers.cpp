// Markers: the type setter, the marker and polymarker entries, and the
// fitting of the strokes to the device.
//
// A marker is a small fixed figure of strokes (markers.h), given as pixel
// offsets from its centre. Only the centre is tested for visibility; a
// visible marker is drawn whole, solid and one pixel wide, straight through
// the device's draw_line, whatever the line attributes. init_view_surface
// fits the strokes once to the shape of the device's pixels.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "driver/device.h"
#include "package/internal.h"
#include "package/package.h"

namespace package {

namespace {

// The centre plus an offset; a centre far off the screen may already sit at
// the edge of the 16-bit range, so the sum is formed in 32 bits and kept
// within it.
int16_t offset(int16_t centre, int16_t delta) { return saturate_int16(int32_t{centre} + delta); }

}  // namespace

// Fitting scales the table in use in place.
void fit_markers_to_device() {
    const driver::device_record& dev = driver::device;
    const double k = dev.dev_width / dev.dev_ndc_height / dev.dev_height * dev.dev_ndc_width;
    const double fx = k / 3.0;
    const double fy = 4.0 / k;
    for (stroke& s : internals.strokes) {
        s.x1 = to_int16_trunc(s.x1 * fx);
        s.y1 = to_int16_trunc(s.y1 * fy);
        s.x2 = to_int16_trunc(s.x2 * fx);
        s.y2 = to_int16_trunc(s.y2 * fy);
    }
}

void set_marker_type(int16_t type) {
    state.marker_type = std::clamp(type, int16_t{1}, marker_types);
}

void marker_abs_3(double x, double y, double z) {
    move_abs_3(x, y, z);
    if (!point_visible()) return;
    // The field is public: keep the table index within the nine types.
    const int16_t type = std::clamp(state.marker_type, int16_t{1}, marker_types);
    const int16_t cx = state.dcp_x;
    const int16_t cy = state.dcp_y;
    for (int i = marker_index[type - 1]; i < marker_index[type]; ++i) {
        const stroke& s = internals.strokes[static_cast<size_t>(i)];
        driver::device.draw_line(offset(cx, s.x1), offset(cy, s.y1), offset(cx, s.x2),
                                 offset(cy, s.y2));
    }
}

// The polymarker forms mark every one of their n points; a count below 1
// marks none.
void polymarker_abs_3(const double* x, const double* y, const double* z, int16_t n) {
    for (int16_t i = 0; i < n; ++i) marker_abs_3(x[i], y[i], z[i]);
}

void polymarker_abs_2(const double* x, const double* y, int16_t n) {
    for (int16_t i = 0; i < n; ++i) marker_abs_3(x[i], y[i], state.cp_z);
}

// Every offset is taken from the current position at entry, not from the
// previous marker.
void polymarker_rel_3(const double* dx, const double* dy, const double* dz, int16_t n) {
    const double ox = state.cp_x;
    const double oy = state.cp_y;
    const double oz = state.cp_z;
    for (int16_t i = 0; i < n; ++i) marker_abs_3(ox + dx[i], oy + dy[i], oz + dz[i]);
}

void polymarker_rel_2(const double* dx, const double* dy, int16_t n) {
    const double ox = state.cp_x;
    const double oy = state.cp_y;
    const double oz = state.cp_z;
    for (int16_t i = 0; i < n; ++i) marker_abs_3(ox + dx[i], oy + dy[i], oz);
}

}  // namespace package
