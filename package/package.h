// The device-independent graphics package: a 3-D viewing model (view
// reference point, view plane normal, view-up vector, window, viewport, NDC
// space, parallel or perspective projection, clipping), a current position,
// lines, polylines, polygons, markers, text and line attributes.
//
// This header is the package's whole interface and its one state record.
// The package reaches the display only through driver::device (device.h):
// its size and proportions, its character cell and the entries draw_line
// and dev_puts. It never ends the program.
#pragma once

#include <cstdint>

#include "driver/device.h"

namespace package {

// The line stage type is the driver's: its draw_line ends the pipeline.
using driver::line_stage;

struct vector3 {
    double x, y, z;
};

// A homogeneous device point (X, Y, W).
struct homogeneous_point {
    double x, y, w;
};

// A clip plane: a point is inside when cx*X + cy*Y + cw*W >= k.
struct clip_plane {
    double cx, cy, cw, k;
};

struct package_state {
    // Viewing parameters (written by the setters, read by
    // make_view_transformation).
    int16_t persp_proj = 0;
    vector3 p{0.0, 0.0, 1.0};
    vector3 vrp{0.0, 0.0, 0.0};
    vector3 vpn{0.0, 0.0, 1.0};
    vector3 up{0.0, 1.0, 0.0};
    double view_distance = 0.0;
    double umin = 0.0, umax = 1.0, vmin = 0.0, vmax = 1.0;
    double wmin = 0.0, wmax = 1.0;
    double vp_xmin = 0.0, vp_xmax = 1.0, vp_ymin = 0.0, vp_ymax = 1.0;
    double vp_zmin = 0.0, vp_zmax = 1.0;
    double ndc_width = 1.0, ndc_height = 1.0, ndc_depth = 1.0;
    double handedness = 1.0;

    // Switches and status flags.
    int16_t window_clipping = 0;
    int16_t front_clipping = 0;
    int16_t back_clipping = 0;
    int16_t w_needed = 0;
    int16_t view_debug = 0;
    int16_t view_valid = 0;
    int16_t ends_swapped = 0;

    // Derived by make_view_transformation; zero until its first call.
    double rot[3][4] = {};
    int16_t wmin1 = 0, wmax1 = 0;  // device clip window, left and right x
    int16_t wmin2 = 0, wmax2 = 0;  // top and bottom y
    clip_plane c_left{}, c_right{}, c_bottom{}, c_top{}, c_near{}, c_far{};

    // Current position: world, transformed, device.
    double cp_x = 0.0, cp_y = 0.0, cp_z = 0.0;
    double tcp_x = 0.0, tcp_y = 0.0, tcp_w = 0.0;
    int16_t dcp_x = 0, dcp_y = 0;

    // Attributes.
    int16_t line_style = 0;
    int16_t line_width = 0;
    int16_t marker_type = 1;

    // Line pipeline, wired by select_line_pipeline only.
    line_stage line_head = nullptr;
    line_stage dash_next = nullptr;
    line_stage wide_next = nullptr;
    line_stage clip_next = nullptr;
    int16_t dash_pattern[4] = {};
    int16_t dash_index = 0;
    int16_t dash_left = 0;
    int16_t aspect10 = 0;
    void (*style_hook)(int16_t style) = nullptr;
};

// The one state record.
extern package_state state;

// Puts the state record and the package's internal record (the current
// position's fit, the transformation's working values, the marker strokes in
// use) back to their program-start values.
namespace testing {
void reset();
}  // namespace testing

// ------------------------------------------------------------ initialisation

void initialize_package(int16_t output_level, int16_t input_level, int16_t unused);

// ---------------------------------------------------- viewing parameters

void set_window(double umin, double umax, double vmin, double vmax);
void set_window_depth(double front, double back);
void set_viewport_3(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax);
void set_ndc_space_2(double width, double height);
void set_ndc_space_3(double width, double height, double depth);
void set_view_reference_point(double x, double y, double z);
void set_view_plane_normal(double dx, double dy, double dz);
void set_view_plane_distance(double d);
void set_view_up_2(double dx, double dy);
void set_view_up_3(double dx, double dy, double dz);
void set_parallel(double dx, double dy, double dz);
void set_perspective(double x, double y, double z);
void set_handedness(int16_t flag);
void set_front_clipping(int16_t on);
void set_back_clipping(int16_t on);
void invalidate_view();

void inquire_window(double* umin, double* umax, double* vmin, double* vmax);
void inquire_viewport_2(double* xmin, double* xmax, double* ymin, double* ymax);
void inquire_viewport_3(double* xmin, double* xmax, double* ymin, double* ymax, double* zmin,
                        double* zmax);
void inquire_ndc_space_2(double* width, double* height);
void inquire_ndc_space_3(double* width, double* height, double* depth);
void inquire_current_position_2(double* x, double* y);
void inquire_current_position_3(double* x, double* y, double* z);
void inquire_line_style(int16_t* style);
void inquire_line_width(int16_t* width);
void inquire_marker_type(int16_t* type);
int16_t inquire_view_valid();

// ------------------------------------------------- viewing transformation

void make_view_transformation();
void dump_view_state();

// ------------------------------------------------------- output primitives

void move_abs_3(double x, double y, double z);
void line_abs_3(double x, double y, double z);
void polyline_abs_3(const double* x, const double* y, const double* z, int16_t n);
void polyline_abs_2(const double* x, const double* y, int16_t n);
void polyline_rel_3(const double* dx, const double* dy, const double* dz, int16_t n);
void polyline_rel_2(const double* dx, const double* dy, int16_t n);
void polygon_abs_3(const double* x, const double* y, const double* z, int16_t n);
void polygon_abs_2(const double* x, const double* y, int16_t n);
void polygon_rel_3(const double* dx, const double* dy, const double* dz, int16_t n);
void polygon_rel_2(const double* dx, const double* dy, int16_t n);

// ---------------------------------------------------------------- clipping

// Cuts segment a-b against plane in place; 1 when nothing is left.
int16_t clip_to_plane(homogeneous_point* a, homogeneous_point* b, const clip_plane* plane);
// The device-window clip stage.
void clip_device_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// The point visibility test of markers and text, on the current position.
bool point_visible();

// -------------------------------------------------------------------- text

void text(const char* string);
// The character size, spacing, path and justification: entries of the
// interface that do nothing (the text is always in the device's cells);
// nothing calls them.
void set_charsize(double width, double height);
void set_charspace(double space);
void set_charpath(int16_t path);
void set_charjust(int16_t horizontal, int16_t vertical);

// ---------------------------------------- line attributes and the pipeline

void set_line_style(int16_t style);
void set_line_width(int16_t width);
void set_window_clipping(int16_t on);
// An entry of the interface that does nothing; nothing calls it.
void set_linestyle_scale(double scale);
void select_line_pipeline();
// The length measure of the dash and wide-line stages, in x-pixel units;
// 0 when the segment has no length.
int32_t line_length(int32_t dx, int32_t dy);
void dashed_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void wide_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Diagnostic stage: prints its arguments instead of drawing. Nothing
// installs it.
void print_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// ----------------------------------------------------------------- markers

void set_marker_type(int16_t type);
void marker_abs_3(double x, double y, double z);
void polymarker_abs_3(const double* x, const double* y, const double* z, int16_t n);
void polymarker_abs_2(const double* x, const double* y, int16_t n);
void polymarker_rel_3(const double* dx, const double* dy, const double* dz, int16_t n);
void polymarker_rel_2(const double* dx, const double* dy, int16_t n);

// ------------------------------------------------------------ view surface

// Starts the driver and fits the marker strokes to the device's pixels.
void init_view_surface(int16_t surface);
// Starts the driver without fitting the marker strokes again.
void start_view_surface(int16_t surface);
// The two entries that return the display to text mode.
void terminate_view_surface(int16_t surface);
void end_graphics();
// Clears every pixel; no field of the state record changes.
void clear_view_surface();

// Entries of the interface that do nothing; nothing calls them.
void set_pick_id(int16_t id);
void flush_view_surface();
void new_frame();

}  // namespace package
