// Markers and the package's entries to the view surface.
//
// A marker is a small fixed figure of strokes, given as pixel offsets from
// its centre. Only the centre is tested for visibility; a visible marker is
// drawn whole, solid and one pixel wide, straight through the device's
// draw_line, whatever the line attributes. init_view_surface starts the
// driver and fits the strokes once to the shape of the device's pixels.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "driver/device.h"
#include "package/internal.h"
#include "package/package.h"

namespace package {

namespace {

constexpr int16_t marker_types = 9;

// The strokes of marker type t are those numbered marker_index[t - 1] to
// marker_index[t] - 1; the last entry is the number of strokes.
constexpr int16_t marker_index[marker_types + 1] = {0, 1, 3, 6, 12, 14, 18, 22, 25, 28};

struct stroke {
    int16_t x1, y1, x2, y2;
};

// The strokes in design units, before fitting; device y grows downward.
constexpr std::array<stroke, 28> marker_strokes = {{
    {0, 0, 0, 0},                                                        // 1 dot
    {0, -2, 0, 2},   {-5, 0, 5, 0},                                      // 2 plus
    {-2, -2, 2, 2},  {-2, 2, 2, -2},  {-4, 0, 4, 0},                     // 3 star
    {-2, 2, 2, 2},   {2, 2, 4, 0},    {4, 0, 2, -2},                     // 4 hexagon
    {2, -2, -2, -2}, {-2, -2, -4, 0}, {-4, 0, -2, 2},                    //
    {-5, -2, 5, 2},  {5, -2, -5, 2},                                     // 5 cross
    {-5, -2, -5, 2}, {-5, 2, 5, 2},   {5, 2, 5, -2},   {5, -2, -5, -2},  // 6 box
    {0, -2, 5, 0},   {5, 0, 0, 2},    {0, 2, -5, 0},   {-5, 0, 0, -2},   // 7 diamond
    {-4, -2, 0, 2},  {0, 2, 4, -2},   {-4, -2, 4, -2},                   // 8 triangle, apex down
    {-4, 2, 0, -2},  {0, -2, 4, 2},   {-4, 2, 4, 2},                     // 9 triangle, apex up
}};

constexpr bool index_ascends() {
    for (int t = 0; t < marker_types; ++t) {
        if (marker_index[t] >= marker_index[t + 1]) return false;
    }
    return marker_index[0] == 0;
}

static_assert(marker_strokes.size() == marker_index[marker_types]);
static_assert(index_ascends(), "every marker type has at least one stroke");

// The stroke table in use: in design units from program start, fitted to
// the device by init_view_surface.
std::array<stroke, marker_strokes.size()> fitted_strokes = marker_strokes;

// Fitting scales the table in place, so every call scales again what the
// previous one left.
void fit_strokes_to_device() {
    const driver::device_record& dev = driver::device;
    const double k = dev.dev_width / dev.dev_ndc_height / dev.dev_height * dev.dev_ndc_width;
    const double fx = k / 3.0;
    const double fy = 4.0 / k;
    for (stroke& s : fitted_strokes) {
        s.x1 = to_int16_trunc(s.x1 * fx);
        s.y1 = to_int16_trunc(s.y1 * fy);
        s.x2 = to_int16_trunc(s.x2 * fx);
        s.y2 = to_int16_trunc(s.y2 * fy);
    }
}

// The centre plus an offset; a centre far off the screen may already sit at
// the edge of the 16-bit range, so the sum is formed in 32 bits and kept
// within it.
int16_t offset(int16_t centre, int16_t delta) { return saturate_int16(int32_t{centre} + delta); }

}  // namespace

void reset_markers_for_test() { fitted_strokes = marker_strokes; }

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
        const stroke& s = fitted_strokes[static_cast<size_t>(i)];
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

// ------------------------------------------------------------ view surface

void init_view_surface(int16_t) {
    driver::driver_start();
    fit_strokes_to_device();
}

void start_view_surface(int16_t) { driver::driver_start(); }

void terminate_view_surface(int16_t) { driver::text_mode(); }

void end_graphics() { driver::text_mode(); }

void clear_view_surface() { driver::clear_screen(); }

void set_pick_id(int16_t) {}
void flush_view_surface() {}
void new_frame() {}

}  // namespace package
