// A surface z = f(x, y) as a wireframe in perspective, cut by the front and
// the back clipping planes, on the 640x200 screen; then a title and a frame
// drawn in two dimensions with a second viewing transformation.
#include <kurvo/embed.h>

#include <cmath>

namespace {

// Hills and hollows in a chequered pattern.
double surface(double x, double y) { return 0.9 * std::sin(x) * std::cos(y); }

constexpr int lines = 21;          // grid lines each way
constexpr double half_side = 3.0;  // the grid spans -3..3 in x and in y

double grid(int i) { return -half_side + 2.0 * half_side * i / (lines - 1); }

// One grid line across the surface: along x at y = grid(i), or along y.
void grid_line(int i, bool along_x) {
    for (int j = 0; j < lines; ++j) {
        const double x = along_x ? grid(j) : grid(i);
        const double y = along_x ? grid(i) : grid(j);
        if (j == 0)
            package::move_abs_3(x, y, surface(x, y));
        else
            package::line_abs_3(x, y, surface(x, y));
    }
}

void draw_surface() {
    // The eye looks at the origin from 10 units away, from the front right
    // and above; z is up. The view plane passes through the origin, and W
    // is the distance from the eye along the line of sight over those 10
    // units: 0 at the eye, 1 at the origin.
    package::set_view_reference_point(0.0, 0.0, 0.0);
    package::set_view_plane_normal(1.0, -1.5, 1.4);
    package::set_view_up_3(0.0, 0.0, 1.0);
    const double n = std::sqrt(1.0 + 1.5 * 1.5 + 1.4 * 1.4);
    package::set_perspective(10.0 / n, -15.0 / n, 14.0 / n);
    package::set_view_plane_distance(0.0);
    // What lies nearer than 0.8 or farther than 1.2 of that distance is
    // cut away: the nearest and the farthest corners of the grid.
    package::set_window_depth(0.8, 1.2);
    package::set_front_clipping(1);
    package::set_back_clipping(1);
    package::set_window(-5.0, 5.0, -3.0, 3.0);
    package::set_viewport_3(0.0, 1.0, 0.0, 0.6, 0.0, 1.0);
    package::make_view_transformation();
    package::set_window_clipping(1);
    for (int i = 0; i < lines; ++i) grid_line(i, true);
    for (int i = 0; i < lines; ++i) grid_line(i, false);
    // The top of the hill at x = pi/2, y = 0, marked with a star.
    const double top_x = std::acos(0.0);
    package::set_marker_type(3);
    package::marker_abs_3(top_x, 0.0, surface(top_x, 0.0));
}

void draw_title_and_frame() {
    // Back to two dimensions: the defaults of the viewing model, parallel
    // projection, no depth clipping, the whole screen in window units of
    // 0..1 by 0..0.648.
    package::set_front_clipping(0);
    package::set_back_clipping(0);
    package::set_parallel(0.0, 0.0, 1.0);
    package::set_view_plane_normal(0.0, 0.0, 1.0);
    package::set_view_up_3(0.0, 1.0, 0.0);
    package::set_window(0.0, 1.0, 0.0, 0.648);
    package::set_viewport_3(0.0, 1.0, 0.0, 0.648, 0.0, 1.0);
    package::make_view_transformation();
    package::set_window_clipping(0);
    const double x[] = {0.0, 1.0, 1.0, 0.0};
    const double y[] = {0.0, 0.0, 0.6, 0.6};
    package::set_line_style(2);
    package::polygon_abs_2(x, y, 4);
    package::move_abs_3(0.02, 0.625, 0.0);
    package::text("z = 0.9 sin(x) cos(y), in perspective, front and back clipped");
}

void draw(int, char**) {
    const driver::device_record& d = driver::device;
    package::set_ndc_space_2(d.dev_ndc_width, d.dev_ndc_height);
    draw_surface();
    draw_title_and_frame();
}

}  // namespace

int main(int argc, char** argv) {
    return kurvo::run(argc, argv, draw, kurvo::graphics_mode::mode_6);
}
