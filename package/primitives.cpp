// The output primitives: move_abs_3, the one place where a world point is
// transformed, line_abs_3, and the polyline and polygon loops over the two.
//
// A line leaves here as two integer device points handed to
// state.line_head. Under parallel projection with no front or back
// clipping (the plot's case) a line costs no floating point beyond its
// move: it reuses the device positions both moves have already truncated,
// so consecutive lines meet at exactly the same pixel. A line whose device
// ends lie beyond the stage box (a window far smaller than the data) is
// first cut to the box in floating point, so that what reaches the integer
// stages lies on the true line.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "package/internal.h"
#include "package/package.h"

namespace package {

device_fit classify_device_point(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return device_fit::not_finite;
    // The open interval around the box holds exactly the values that
    // truncate into it.
    const bool inside = x > stage_box_min - 1.0 && x < stage_box_max + 1.0 &&
                        y > stage_box_min - 1.0 && y < stage_box_max + 1.0;
    return inside ? device_fit::inside : device_fit::outside;
}

void set_device_position(double x, double y) {
    state.dcp_x = to_int16_trunc(x);
    state.dcp_y = to_int16_trunc(y);
    internals.dcp_fit = classify_device_point(x, y);
}

namespace {

// One row of rot applied to (x, y, z, 1), summed left to right.
double apply_row(const double (&row)[4], double x, double y, double z) {
    return row[0] * x + row[1] * y + row[2] * z + row[3];
}

// Cuts the finite segment (x1, y1)-(x2, y2) to the stage box by the
// parametric method: the point at t runs from end 1 (t = 0) to end 2
// (t = 1), and each edge of the box narrows the range of t that lies
// inside. Half differences keep the arithmetic finite however far apart
// the ends are. A cut end lies exactly on the edge that cut it, and its
// other coordinate is o1 + t * (o2 - o1), exact where o1 = o2. Every end
// is then converted as a transformed point is, truncated toward zero, so a
// cut end is the pixel a transformed point at that place would get, and an
// end the cut leaves in place is unchanged. false when the segment misses
// the box.
bool cut_to_stage_box(double x1, double y1, double x2, double y2, int16_t (&ends)[4]) {
    const double hx = 0.5 * x2 - 0.5 * x1;
    const double hy = 0.5 * y2 - 0.5 * y1;
    // Edges 0 and 1 are x = min and x = max, 2 and 3 are y = min and y = max.
    // The point at t is inside edge i when p[i] * t <= q[i].
    const double p[4] = {-hx, hx, -hy, hy};
    const double q[4] = {0.5 * x1 - 0.5 * stage_box_min, 0.5 * stage_box_max - 0.5 * x1,
                         0.5 * y1 - 0.5 * stage_box_min, 0.5 * stage_box_max - 0.5 * y1};
    constexpr double edge_value[4] = {stage_box_min, stage_box_max, stage_box_min, stage_box_max};
    double t_in = 0.0;
    double t_out = 1.0;
    int in_edge = -1;
    int out_edge = -1;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;  // parallel to the edge and outside it
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0 && t > t_in) {
            t_in = t;
            in_edge = i;
        } else if (p[i] > 0.0 && t < t_out) {
            t_out = t;
            out_edge = i;
        }
    }
    if (t_in > t_out) return false;

    // The clamp only mops up rounding: the point at t lies in the box.
    const auto pixel = [](double value) {
        return to_int16_trunc(std::clamp(value, stage_box_min, stage_box_max));
    };
    const auto along = [](double t, double o1, double half_difference) {
        return o1 + 2.0 * (t * half_difference);
    };
    const auto place_end = [&](int edge, double t, double x, double y, int16_t* end) {
        if (edge < 0) {
            end[0] = to_int16_trunc(x);
            end[1] = to_int16_trunc(y);
        } else if (edge < 2) {
            end[0] = pixel(edge_value[edge]);
            end[1] = pixel(along(t, y1, hy));
        } else {
            end[0] = pixel(along(t, x1, hx));
            end[1] = pixel(edge_value[edge]);
        }
    };
    place_end(in_edge, t_in, x1, y1, &ends[0]);
    place_end(out_edge, t_out, x2, y2, &ends[2]);
    return true;
}

// Hands the device segment (x1, y1)-(x2, y2) to the line pipeline. Ends
// inside the stage box are truncated, as on the integer path; a segment
// reaching beyond it is cut to it first; one with a NaN or infinite end
// has no place on the device and is not drawn.
void hand_to_pipeline(double x1, double y1, double x2, double y2) {
    const device_fit fit1 = classify_device_point(x1, y1);
    const device_fit fit2 = classify_device_point(x2, y2);
    if (fit1 == device_fit::inside && fit2 == device_fit::inside) {
        state.line_head(to_int16_trunc(x1), to_int16_trunc(y1), to_int16_trunc(x2),
                        to_int16_trunc(y2));
        return;
    }
    if (fit1 == device_fit::not_finite || fit2 == device_fit::not_finite) return;
    int16_t ends[4];
    if (cut_to_stage_box(x1, y1, x2, y2, ends)) state.line_head(ends[0], ends[1], ends[2], ends[3]);
}

bool both_in_front_of_eye(const homogeneous_point& a, const homogeneous_point& b) {
    return a.w > 0.0 && b.w > 0.0;
}

}  // namespace

void move_abs_3(double x, double y, double z) {
    state.cp_x = x;
    state.cp_y = y;
    state.cp_z = z;
    state.tcp_x = apply_row(state.rot[0], x, y, z);
    state.tcp_y = apply_row(state.rot[1], x, y, z);
    if (state.w_needed != 0) state.tcp_w = apply_row(state.rot[2], x, y, z);
    // Under perspective projection markers and text derive the device
    // position themselves.
    if (state.persp_proj == 0) set_device_position(state.tcp_x, state.tcp_y);
}

void line_abs_3(double x, double y, double z) {
    state.ends_swapped = 0;
    homogeneous_point a{state.tcp_x, state.tcp_y, state.tcp_w};
    const int16_t old_x = state.dcp_x;
    const int16_t old_y = state.dcp_y;
    const device_fit old_fit = internals.dcp_fit;
    move_abs_3(x, y, z);
    homogeneous_point b{state.tcp_x, state.tcp_y, state.tcp_w};

    if (state.persp_proj == 0) {
        if (state.front_clipping == 0 && state.back_clipping == 0) {
            if (old_fit == device_fit::inside && internals.dcp_fit == device_fit::inside) {
                state.line_head(old_x, old_y, state.dcp_x, state.dcp_y);
            } else {
                hand_to_pipeline(a.x, a.y, b.x, b.y);
            }
            return;
        }
        if (state.front_clipping != 0 && clip_to_plane(&a, &b, &state.c_near) != 0) return;
        if (state.back_clipping != 0 && clip_to_plane(&a, &b, &state.c_far) != 0) return;
        hand_to_pipeline(a.x, a.y, b.x, b.y);
        return;
    }

    if (state.front_clipping != 0 && clip_to_plane(&a, &b, &state.c_near) != 0) return;
    if (state.back_clipping != 0) {
        if (clip_to_plane(&a, &b, &state.c_far) != 0) return;
        // An end left at the depth of the centre of projection has no
        // device point: the divide would be by zero.
        if (a.w == 0.0 || b.w == 0.0) return;
    } else if (!both_in_front_of_eye(a, b)) {
        // The line reaches the eye plane or behind it: without window
        // clipping nothing is drawn; with it, the side planes keep the part
        // that can be seen, which must then lie wholly in front.
        if (state.window_clipping == 0) return;
        for (const clip_plane* side :
             {&state.c_left, &state.c_right, &state.c_top, &state.c_bottom}) {
            if (clip_to_plane(&a, &b, side) != 0) return;
        }
        if (!both_in_front_of_eye(a, b)) return;
    }
    hand_to_pipeline(a.x / a.w, a.y / a.w, b.x / b.w, b.y / b.w);
}

namespace {

// The shared loop of the polyline and polygon forms: a move to point 0,
// lines to points 1 .. n - 1 and, when closed, a line back to point 0.
// point(i) gives point i as a vector3. A count below 1 draws nothing.
template <typename point_source>
void trace(int16_t n, bool closed, point_source point) {
    if (n < 1) return;
    const vector3 first = point(0);
    move_abs_3(first.x, first.y, first.z);
    for (int16_t i = 1; i < n; ++i) {
        const vector3 next = point(i);
        line_abs_3(next.x, next.y, next.z);
    }
    if (closed) line_abs_3(first.x, first.y, first.z);
}

void trace_abs_3(const double* x, const double* y, const double* z, int16_t n, bool closed) {
    trace(n, closed, [=](int16_t i) { return vector3{x[i], y[i], z[i]}; });
}

// Every z is the current z at entry, which the moves and lines keep.
void trace_abs_2(const double* x, const double* y, int16_t n, bool closed) {
    const double z = state.cp_z;
    trace(n, closed, [=](int16_t i) { return vector3{x[i], y[i], z}; });
}

// Every offset is taken from the position at entry, o, not from the
// previous vertex. The 2-D forms do the same, with z = o.z.
void trace_rel_3(const double* dx, const double* dy, const double* dz, int16_t n, bool closed) {
    const vector3 o{state.cp_x, state.cp_y, state.cp_z};
    trace(n, closed, [=](int16_t i) { return vector3{o.x + dx[i], o.y + dy[i], o.z + dz[i]}; });
}

void trace_rel_2(const double* dx, const double* dy, int16_t n, bool closed) {
    const vector3 o{state.cp_x, state.cp_y, state.cp_z};
    trace(n, closed, [=](int16_t i) { return vector3{o.x + dx[i], o.y + dy[i], o.z}; });
}

}  // namespace

void polyline_abs_3(const double* x, const double* y, const double* z, int16_t n) {
    trace_abs_3(x, y, z, n, false);
}
void polyline_abs_2(const double* x, const double* y, int16_t n) { trace_abs_2(x, y, n, false); }
void polyline_rel_3(const double* dx, const double* dy, const double* dz, int16_t n) {
    trace_rel_3(dx, dy, dz, n, false);
}
void polyline_rel_2(const double* dx, const double* dy, int16_t n) {
    trace_rel_2(dx, dy, n, false);
}

void polygon_abs_3(const double* x, const double* y, const double* z, int16_t n) {
    trace_abs_3(x, y, z, n, true);
}
void polygon_abs_2(const double* x, const double* y, int16_t n) { trace_abs_2(x, y, n, true); }
void polygon_rel_3(const double* dx, const double* dy, const double* dz, int16_t n) {
    trace_rel_3(dx, dy, dz, n, true);
}
void polygon_rel_2(const double* dx, const double* dy, int16_t n) { trace_rel_2(dx, dy, n, true); }

}  // namespace package
