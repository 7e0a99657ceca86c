// The viewing parameter setters and inquiries. A setter stores its
// arguments and nothing more (the few exceptions are marked); checking the
// parameters and their effect on drawing wait for the next
// make_view_transformation.
#include "package/package.h"

namespace package {

namespace {

// w_needed follows the three switches that make move_abs_3 evaluate W.
void update_w_needed() {
    state.w_needed =
        (state.persp_proj != 0 || state.front_clipping != 0 || state.back_clipping != 0) ? 1 : 0;
}

}  // namespace

void set_window(double umin, double umax, double vmin, double vmax) {
    state.umin = umin;
    state.umax = umax;
    state.vmin = vmin;
    state.vmax = vmax;
}

void set_window_depth(double front, double back) {
    state.wmin = front;
    state.wmax = back;
}

void set_viewport_3(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax) {
    state.vp_xmin = xmin;
    state.vp_xmax = xmax;
    state.vp_ymin = ymin;
    state.vp_ymax = ymax;
    state.vp_zmin = zmin;
    state.vp_zmax = zmax;
}

void set_ndc_space_2(double width, double height) { set_ndc_space_3(width, height, 1.0); }

// The one setter that touches another field: the viewport's upper x and y
// bounds are pulled in to the new NDC space.
void set_ndc_space_3(double width, double height, double depth) {
    state.ndc_width = width;
    if (state.vp_xmax > width) state.vp_xmax = width;
    state.ndc_height = height;
    if (state.vp_ymax > height) state.vp_ymax = height;
    state.ndc_depth = depth;
}

// A point: stored as given, without the handedness factor.
void set_view_reference_point(double x, double y, double z) { state.vrp = {x, y, z}; }

// Directions take the handedness in force now; a later set_handedness does
// not change them.
void set_view_plane_normal(double dx, double dy, double dz) {
    state.vpn = {dx, dy, dz * state.handedness};
}

void set_view_plane_distance(double d) { state.view_distance = d; }

void set_view_up_2(double dx, double dy) { set_view_up_3(dx, dy, 0.0); }

void set_view_up_3(double dx, double dy, double dz) { state.up = {dx, dy, dz * state.handedness}; }

void set_parallel(double dx, double dy, double dz) {
    state.p = {dx, dy, dz * state.handedness};
    state.persp_proj = 0;
    update_w_needed();
}

// p is the centre of projection, relative to the view reference point.
void set_perspective(double x, double y, double z) {
    state.p = {x, y, z * state.handedness};
    state.persp_proj = 1;
    update_w_needed();
}

void set_handedness(int16_t flag) { state.handedness = flag != 0 ? -1.0 : 1.0; }

void set_front_clipping(int16_t on) {
    state.front_clipping = on;
    update_w_needed();
}

void set_back_clipping(int16_t on) {
    state.back_clipping = on;
    update_w_needed();
}

void invalidate_view() { state.view_valid = 0; }

void inquire_window(double* umin, double* umax, double* vmin, double* vmax) {
    *umin = state.umin;
    *umax = state.umax;
    *vmin = state.vmin;
    *vmax = state.vmax;
}

void inquire_viewport_2(double* xmin, double* xmax, double* ymin, double* ymax) {
    *xmin = state.vp_xmin;
    *xmax = state.vp_xmax;
    *ymin = state.vp_ymin;
    *ymax = state.vp_ymax;
}

void inquire_viewport_3(double* xmin, double* xmax, double* ymin, double* ymax, double* zmin,
                        double* zmax) {
    inquire_viewport_2(xmin, xmax, ymin, ymax);
    *zmin = state.vp_zmin;
    *zmax = state.vp_zmax;
}

void inquire_ndc_space_2(double* width, double* height) {
    *width = state.ndc_width;
    *height = state.ndc_height;
}

void inquire_ndc_space_3(double* width, double* height, double* depth) {
    inquire_ndc_space_2(width, height);
    *depth = state.ndc_depth;
}

void inquire_current_position_2(double* x, double* y) {
    *x = state.cp_x;
    *y = state.cp_y;
}

void inquire_current_position_3(double* x, double* y, double* z) {
    inquire_current_position_2(x, y);
    *z = state.cp_z;
}

void inquire_line_style(int16_t* style) { *style = state.line_style; }

void inquire_line_width(int16_t* width) { *width = state.line_width; }

void inquire_marker_type(int16_t* type) { *type = state.marker_type; }

int16_t inquire_view_valid() { return state.view_valid; }

}  // namespace package
