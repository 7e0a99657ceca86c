// The viewing transformation: make_view_transformation folds the whole
// viewing chain into the 3x4 matrix rot, so that a world point costs one
// matrix product, and derives the device clip window and the clip planes.
//
// The chain: translate by -vrp; multiply z by the handedness; express the
// point in the viewing frame (u, v, n); skew along the direction of
// projection (parallel) or divide by the depth from the centre of
// projection (perspective); map the window onto the viewport; map NDC
// space onto the device's pixels, keeping the device's proportions and
// turning y downward. Unusable parameters are reported on the console and
// replaced; the operation always completes.
#include <cmath>
#include <limits>

#include "driver/device.h"
#include "package/internal.h"
#include "package/messages.h"
#include "package/package.h"
#include "platform/pc.h"

namespace package {

// A zero window (umax = umin or vmax = vmin) divides by zero in the
// window-to-device mapping, which the caller must avoid. The quotients are
// then IEEE infinities or NaN; every conversion downstream is defined for
// them and no line or point that they reach is drawn.
static_assert(std::numeric_limits<double>::is_iec559);

namespace {

void say(const char* text) { platform::console_printf("%s", text); }

double dot(const vector3& a, const vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

vector3 cross(const vector3& a, const vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double length(const vector3& a) { return std::sqrt(dot(a, a)); }

vector3 divided(const vector3& a, double d) { return {a.x / d, a.y / d, a.z / d}; }

// Stores a row given as coefficients m on the translated, handed point
// P = (x - vrp.x, y - vrp.y, handedness * (z - vrp.z)) and a constant m1,
// so that the row applied to (x, y, z, 1) equals m.P + m1.
void store_row(double (&row)[4], const vector3& m, double m1) {
    const double h = state.handedness;
    const vector3& vrp = state.vrp;
    row[0] = m.x;
    row[1] = m.y;
    row[2] = h * m.z;
    row[3] = m1 - m.x * vrp.x - m.y * vrp.y - h * m.z * vrp.z;
}

bool viewport_invalid() {
    const package_state& s = state;
    return s.vp_ymin > s.vp_ymax || s.vp_ymax > s.ndc_height || s.vp_ymin < 0 ||
           s.vp_xmax > s.ndc_width || s.vp_xmin > s.vp_xmax || s.vp_xmin < 0;
}

// NDC space onto the device: it takes the top left of the screen, as large
// as the device's physical proportions allow.
void fit_ndc_space_to_device() {
    const driver::device_record& dev = driver::device;
    const double aspect = dev.dev_ndc_height / dev.dev_ndc_width;
    view_working_values& w = internals.view;
    if (state.ndc_height / state.ndc_width > aspect) {
        w.height_used = dev.dev_height - 1;
        w.width_used = aspect * (dev.dev_width - 1) * state.ndc_width / state.ndc_height;
    } else {
        w.width_used = dev.dev_width - 1;
        w.height_used = (dev.dev_height - 1) / aspect / (state.ndc_width / state.ndc_height);
    }
    w.xscale = w.width_used / state.ndc_width;
    w.yscale = w.height_used / state.ndc_height;
}

void print_vp() {
    platform::console_printf("vp = %10f              %10f \n", internals.view.sx,
                             internals.view.tx);
    platform::console_printf("                 %10f  %10f \n", internals.view.sy,
                             internals.view.ty);
    platform::console_printf("                                   1    \n");
}

void print_working_values() {
    const view_working_values& w = internals.view;
    const package_state& s = state;
    platform::console_printf("skew = 1       %10f \n", w.su);
    platform::console_printf("          1    %10f \n", w.sv);
    platform::console_printf("               %10f \n", w.q);
    platform::console_printf("u,v,n=  %10f  %10f  %10f  %10f \n", w.u.x, w.u.y, w.u.z, w.u_offset);
    platform::console_printf("        %10f  %10f  %10f  %10f \n", w.v.x, w.v.y, w.v.z, w.v_offset);
    platform::console_printf("        %10f  %10f  %10f  %10f \n", w.n.x, w.n.y, w.n.z, w.e);
    platform::console_printf("vrp = 1          %10f \n", -s.vrp.x);
    platform::console_printf("          1      %10f \n", -s.vrp.y);
    platform::console_printf("              1  %10f \n", -s.vrp.z);
    platform::console_printf("                  1  \n");
    platform::console_printf("rot= %10f  %10f  %10f  %10f \n", s.rot[0][0], s.rot[0][1],
                             s.rot[0][2], s.rot[0][3]);
    for (int i = 1; i < 3; ++i) {
        platform::console_printf("     %10f  %10f  %10f  %10f \n", s.rot[i][0], s.rot[i][1],
                                 s.rot[i][2], s.rot[i][3]);
    }
    platform::console_printf("width_used= %5.1f  height_used= %5.1f \n", w.width_used,
                             w.height_used);
    platform::console_printf("xscale= %5f  yscale= %5f \n", w.xscale, w.yscale);
}

// Perspective projection: rows 0 and 1 give X and Y scaled by W, row 2 gives
// W = q * (n.P + e), 0 at the depth of the centre of projection and 1 on the
// view plane.
void build_perspective_rows() {
    package_state& s = state;
    view_working_values& w = internals.view;
    w.e = -dot(w.n, s.p);
    if (std::fabs(w.e) < 0.001 * w.p_length) {
        say(message::cannot_project_vrp);
        w.e = 1;
    }
    w.su = dot(w.u, s.p) / w.e;
    w.sv = dot(w.v, s.p) / w.e;
    if (std::fabs(w.e + s.view_distance) < 1e-10) {
        say(message::centre_in_view_plane);
        s.view_distance = 0;
    }
    w.q = 1 / (w.e + s.view_distance);
    const double txp = w.sx * w.su + w.tx * w.q;
    const double typ = w.sy * w.sv + w.ty * w.q;
    const vector3& n = w.n;
    store_row(s.rot[0],
              {w.sx * w.u.x + txp * n.x, w.sx * w.u.y + txp * n.y, w.sx * w.u.z + txp * n.z},
              w.sx * w.u_offset + txp * w.e);
    store_row(s.rot[1],
              {w.sy * w.v.x + typ * n.x, w.sy * w.v.y + typ * n.y, w.sy * w.v.z + typ * n.z},
              w.sy * w.v_offset + typ * w.e);
    store_row(s.rot[2], {w.q * n.x, w.q * n.y, w.q * n.z}, w.q * w.e);

    // The side planes bound the viewport's pixel rectangle in the units the
    // transformed points carry (device x = X / W, y = Y / W), so a line
    // through the eye plane keeps every part that can be seen; the device
    // clip stage trims what is left. Each passes through W = 0.
    s.c_left = {1, 0, -static_cast<double>(s.wmin1), 0};
    s.c_right = {-1, 0, static_cast<double>(s.wmax1), 0};
    s.c_top = {0, 1, -static_cast<double>(s.wmin2), 0};
    s.c_bottom = {0, -1, static_cast<double>(s.wmax2), 0};
}

// Parallel projection: X and Y are device coordinates, projected along the
// direction whose components in the frame are (u.p, v.p, 1). Row 2 gives
// the depth along the view plane normal, W = n.P, so that the front and
// back limits wmin and wmax are planes at those distances from vrp.
void build_parallel_rows() {
    package_state& s = state;
    const view_working_values& w = internals.view;
    const vector3& n = w.n;
    store_row(
        s.rot[0],
        {w.sx * (w.u.x + w.su * n.x), w.sx * (w.u.y + w.su * n.y), w.sx * (w.u.z + w.su * n.z)},
        w.tx);
    store_row(
        s.rot[1],
        {w.sy * (w.v.x + w.sv * n.x), w.sy * (w.v.y + w.sv * n.y), w.sy * (w.v.z + w.sv * n.z)},
        w.ty);
    store_row(s.rot[2], n, 0.0);
}

}  // namespace

void make_view_transformation() {
    package_state& s = state;
    view_working_values& w = internals.view;
    const bool debug = s.view_debug != 0;

    if (debug) {
        platform::console_printf("persp_proj = %d, p = (%f,%f,%f)\n", s.persp_proj, s.p.x, s.p.y,
                                 s.p.z);
    }
    // Every new view begins solid and one pixel wide; this also builds the
    // line pipeline.
    set_line_style(0);
    set_line_width(1);
    s.view_valid = 1;

    // The viewing frame. A zero normal is replaced for this call only, so
    // its message comes again; a zero up vector is repaired for good.
    const double vpn_length = length(s.vpn);
    if (vpn_length == 0.0) {
        say(message::normal_has_no_length);
        w.n = {0, 0, 1};
    } else {
        w.n = divided(s.vpn, vpn_length);
    }
    if (s.up.x == 0.0 && s.up.y == 0.0 && s.up.z == 0.0) {
        say(message::up_has_no_length);
        s.up = {0, 1, 0};
    }
    if (debug) platform::console_printf("up = (%10f,%10f,%10f) \n", s.up.x, s.up.y, s.up.z);
    const vector3 u = cross(s.up, w.n);
    const double u_length = length(u);
    if (u_length == 0.0) {
        say(message::normal_along_up);
        w.u = {1, 0, 0};
        w.v = {0, 1, 0};
    } else {
        w.u = divided(u, u_length);
        const vector3 v = cross(w.n, w.u);
        w.v = divided(v, length(v));
    }

    w.p_length = length(s.p);
    if (w.p_length == 0.0) {
        say(message::p_has_no_length);
        s.p = {0, 0, 1};
        w.p_length = 1;
    }
    w.u_offset = -dot(w.u, s.p);
    w.v_offset = -dot(w.v, s.p);
    w.su = w.u_offset;
    w.sv = w.v_offset;

    if (s.ndc_width <= 0 || s.ndc_height <= 0) {
        say(message::invalid_ndc);
        s.ndc_width = 1.0;
        s.ndc_height = 1.0;
    }
    if (viewport_invalid()) {
        say(message::invalid_viewport);
        s.vp_xmin = 0;
        s.vp_xmax = s.ndc_width;
        s.vp_ymin = 0;
        s.vp_ymax = s.ndc_height;
    }

    fit_ndc_space_to_device();
    s.wmin1 = to_int16_trunc(w.xscale * s.vp_xmin);
    s.wmax1 = to_int16_trunc(w.xscale * s.vp_xmax);
    s.wmin2 = to_int16_trunc(w.yscale * (s.ndc_height - s.vp_ymax));
    s.wmax2 = to_int16_trunc(w.yscale * (s.ndc_height - s.vp_ymin));

    // The window onto the device: umin to the viewport's left edge, vmin to
    // its bottom edge.
    w.sx = (s.vp_xmax - s.vp_xmin) * w.xscale / (s.umax - s.umin);
    w.sy = -(s.vp_ymax - s.vp_ymin) * w.yscale / (s.vmax - s.vmin);
    w.tx = (s.umax * s.vp_xmin - s.umin * s.vp_xmax) * w.xscale / (s.umax - s.umin);
    w.ty =
        -w.yscale * (s.vmax * s.vp_ymin - s.vmin * s.vp_ymax) / (s.vmax - s.vmin) + w.height_used;
    if (debug) print_vp();

    if (s.persp_proj == 0) {
        build_parallel_rows();
    } else {
        build_perspective_rows();
    }
    s.c_near = {0, 0, 1, s.wmin};
    s.c_far = {0, 0, -1, -s.wmax};

    if (debug) {
        print_working_values();
        platform::read_key_with_echo();
        dump_view_state();
    }
    move_abs_3(0, 0, 0);
}

void dump_view_state() {
    const package_state& s = state;
    platform::console_printf("umin = %f       vmin = %f        wmin = %f \n", s.umin, s.vmin,
                             s.wmin);
    platform::console_printf("umax = %f       vmax = %f        wmax = %f \n", s.umax, s.vmax,
                             s.wmax);
    platform::console_printf("vp_xmin = %f    vp_ymin = %f     vp_zmin = %f \n", s.vp_xmin,
                             s.vp_ymin, s.vp_zmin);
    platform::console_printf("vp_xmax = %f    vp_ymax = %f     vp_zmax = %f \n", s.vp_xmax,
                             s.vp_ymax, s.vp_zmax);
    platform::console_printf("ndc_width = %f  ndc_height = %f  ndc_depth = %f \n", s.ndc_width,
                             s.ndc_height, s.ndc_depth);
    platform::console_printf("wmin1 = %d   wmin2 = %d \n", s.wmin1, s.wmin2);
    platform::console_printf("wmax1 = %d   wmax2 = %d \n", s.wmax1, s.wmax2);
    const auto plane = [](const char* format, const clip_plane& c) {
        platform::console_printf(format, c.cx, c.cy, c.cw, c.k);
    };
    plane("c_left   = (%10f,%10f,%10f,%10f) \n", s.c_left);
    plane("c_right  = (%10f,%10f,%10f,%10f) \n", s.c_right);
    plane("c_bottom = (%10f,%10f,%10f,%10f) \n", s.c_bottom);
    plane("c_top    = (%10f,%10f,%10f,%10f) \n", s.c_top);
    plane("c_near   = (%10f,%10f,%10f,%10f) \n", s.c_near);
    plane("c_far    = (%10f,%10f,%10f,%10f) \n", s.c_far);
    platform::read_key_with_echo();
}

}  // namespace package
