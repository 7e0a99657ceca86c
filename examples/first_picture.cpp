// A first picture: a five-pointed star and its name, on the PC's screen.
#include <kurvo/embed.h>

void draw(int, char**) {
    const driver::device_record& d = driver::device;
    package::set_ndc_space_2(d.dev_ndc_width, d.dev_ndc_height);  // the screen's shape
    package::set_window(-1.7, 1.7, -1.1, 1.1);                    // the same shape, in your units
    package::make_view_transformation();
    const double x[] = {0.0, 0.588, -0.951, 0.951, -0.588};
    const double y[] = {1.0, -0.809, 0.309, 0.309, -0.809};
    package::set_line_width(2);
    package::polygon_abs_2(x, y, 5);
    package::set_marker_type(3);
    package::marker_abs_3(0.0, 0.0, 0.0);
    package::move_abs_3(-0.25, -1.0, 0.0);
    package::text("a star");
}

int main(int argc, char** argv) { return kurvo::run(argc, argv, draw); }
