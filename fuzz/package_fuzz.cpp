// Fuzz target: the graphics package driven by any sequence of calls.
//
// After the driver has started in a chosen mode and a first viewing
// transformation has built the line pipeline, the input is read as a
// sequence of calls with any arguments: viewing parameters of both
// projections and either handedness, clipping switches, windows, viewports
// and NDC spaces of any values (zero, reversed, huge, infinite, NaN), new
// transformations, attributes, lines, polylines, polygons, markers, text,
// the dash and wide-line stages, colours and inquiries. Nothing may crash or
// hit undefined behaviour, and while window clipping is on every line that
// reaches the drawer must lie inside the device clip window.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/device.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/reset_layers.h"
#include "package/package.h"
#include "platform/pc.h"

namespace {

driver::line_stage real_draw_line = nullptr;
// Set while a line primitive runs with window clipping on.
bool lines_must_stay_in_window = false;

void checking_draw_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (lines_must_stay_in_window) {
        const auto& s = package::state;
        if (s.wmin1 <= s.wmax1 && s.wmin2 <= s.wmax2 &&
            (x1 < s.wmin1 || x1 > s.wmax1 || x2 < s.wmin1 || x2 > s.wmax1 || y1 < s.wmin2 ||
             y1 > s.wmax2 || y2 < s.wmin2 || y2 > s.wmax2)) {
            std::fprintf(stderr, "line (%d,%d)-(%d,%d) outside the clip window x %d..%d y %d..%d\n",
                         x1, y1, x2, y2, s.wmin1, s.wmax1, s.wmin2, s.wmax2);
            std::abort();
        }
    }
    real_draw_line(x1, y1, x2, y2);
}

// Runs one line primitive, checking the clip window when clipping is on.
template <typename Draw>
void line_primitive(Draw draw) {
    lines_must_stay_in_window = package::state.window_clipping != 0;
    draw();
    lines_must_stay_in_window = false;
}

struct point_list {
    std::vector<double> x, y, z;
};

point_list read_points(fuzz::fuzz_input& in, int16_t n) {
    point_list p;
    const int stored = n < 0 ? 0 : n;
    for (int i = 0; i < stored; ++i) {
        p.x.push_back(in.real());
        p.y.push_back(in.real());
        p.z.push_back(in.real());
    }
    // Never empty, so that the data pointers are valid whatever n says.
    p.x.push_back(0.0);
    p.y.push_back(0.0);
    p.z.push_back(0.0);
    return p;
}

// A point count: mostly a handful, sometimes none or a negative count.
int16_t read_count(fuzz::fuzz_input& in) {
    return static_cast<int16_t>(static_cast<int>(in.byte() % 12) - 2);
}

void run_call(fuzz::fuzz_input& in) {
    const uint8_t code = in.byte();
    switch (code % 40) {
    case 0: {
        double a = in.real(), b = in.real(), c = in.real(), d = in.real();
        package::set_window(a, b, c, d);
        break;
    }
    case 1: {
        double a = in.real(), b = in.real();
        package::set_window_depth(a, b);
        break;
    }
    case 2: {
        double a = in.real(), b = in.real(), c = in.real(), d = in.real(), e = in.real(),
               f = in.real();
        package::set_viewport_3(a, b, c, d, e, f);
        break;
    }
    case 3: {
        double a = in.real(), b = in.real();
        package::set_ndc_space_2(a, b);
        break;
    }
    case 4: {
        double a = in.real(), b = in.real(), c = in.real();
        package::set_ndc_space_3(a, b, c);
        break;
    }
    case 5: {
        double a = in.real(), b = in.real(), c = in.real();
        package::set_view_reference_point(a, b, c);
        break;
    }
    case 6: {
        double a = in.real(), b = in.real(), c = in.real();
        package::set_view_plane_normal(a, b, c);
        break;
    }
    case 7:
        package::set_view_plane_distance(in.real());
        break;
    case 8: {
        double a = in.real(), b = in.real();
        package::set_view_up_2(a, b);
        break;
    }
    case 9: {
        double a = in.real(), b = in.real(), c = in.real();
        package::set_view_up_3(a, b, c);
        break;
    }
    case 10: {
        double a = in.real(), b = in.real(), c = in.real();
        package::set_parallel(a, b, c);
        break;
    }
    case 11: {
        double a = in.real(), b = in.real(), c = in.real();
        package::set_perspective(a, b, c);
        break;
    }
    case 12:
        package::set_handedness(in.int16());
        break;
    case 13:
        package::set_window_clipping(in.int16());
        break;
    case 14:
        package::set_front_clipping(in.int16());
        break;
    case 15:
        package::set_back_clipping(in.int16());
        break;
    case 16:
    case 17:
        package::make_view_transformation();
        break;
    case 18: {
        double a = in.real(), b = in.real(), c = in.real();
        package::move_abs_3(a, b, c);
        break;
    }
    case 19:
    case 20: {
        double a = in.real(), b = in.real(), c = in.real();
        line_primitive([&] { package::line_abs_3(a, b, c); });
        break;
    }
    case 21: {
        const uint8_t form = in.byte();
        const int16_t n = read_count(in);
        const point_list p = read_points(in, n);
        line_primitive([&] {
            switch (form % 8) {
            case 0:
                package::polyline_abs_3(p.x.data(), p.y.data(), p.z.data(), n);
                break;
            case 1:
                package::polyline_abs_2(p.x.data(), p.y.data(), n);
                break;
            case 2:
                package::polyline_rel_3(p.x.data(), p.y.data(), p.z.data(), n);
                break;
            case 3:
                package::polyline_rel_2(p.x.data(), p.y.data(), n);
                break;
            case 4:
                package::polygon_abs_3(p.x.data(), p.y.data(), p.z.data(), n);
                break;
            case 5:
                package::polygon_abs_2(p.x.data(), p.y.data(), n);
                break;
            case 6:
                package::polygon_rel_3(p.x.data(), p.y.data(), p.z.data(), n);
                break;
            default:
                package::polygon_rel_2(p.x.data(), p.y.data(), n);
                break;
            }
        });
        break;
    }
    case 22: {
        double a = in.real(), b = in.real(), c = in.real();
        package::marker_abs_3(a, b, c);
        break;
    }
    case 23: {
        const uint8_t form = in.byte();
        const int16_t n = read_count(in);
        const point_list p = read_points(in, n);
        switch (form % 4) {
        case 0:
            package::polymarker_abs_3(p.x.data(), p.y.data(), p.z.data(), n);
            break;
        case 1:
            package::polymarker_abs_2(p.x.data(), p.y.data(), n);
            break;
        case 2:
            package::polymarker_rel_3(p.x.data(), p.y.data(), p.z.data(), n);
            break;
        default:
            package::polymarker_rel_2(p.x.data(), p.y.data(), n);
            break;
        }
        break;
    }
    case 24: {
        const std::string s = in.text(90);
        package::text(s.c_str());
        break;
    }
    case 25:
        package::set_line_style(in.int16());
        break;
    case 26:
        package::set_line_width(in.int16());
        break;
    case 27:
        package::set_marker_type(in.int16());
        break;
    case 28:
        driver::set_color(in.int16());
        break;
    case 29:
        driver::set_intensity(in.real());
        break;
    case 30: {
        // The stages themselves, with any device coordinates (off-screen
        // segments reach them unclipped when clipping is off).
        const uint8_t stage = in.byte();
        int16_t x1 = in.coordinate(), y1 = in.coordinate(), x2 = in.coordinate(),
                y2 = in.coordinate();
        if (stage & 1)
            package::dashed_line(x1, y1, x2, y2);
        else
            package::wide_line(x1, y1, x2, y2);
        break;
    }
    case 31: {
        int16_t x1 = in.coordinate(), y1 = in.coordinate(), x2 = in.coordinate(),
                y2 = in.coordinate();
        line_primitive([&] { package::state.line_head(x1, y1, x2, y2); });
        break;
    }
    case 32: {
        double a, b, c, d, e, f;
        int16_t i;
        package::inquire_window(&a, &b, &c, &d);
        package::inquire_viewport_2(&a, &b, &c, &d);
        package::inquire_viewport_3(&a, &b, &c, &d, &e, &f);
        package::inquire_ndc_space_2(&a, &b);
        package::inquire_ndc_space_3(&a, &b, &c);
        package::inquire_current_position_2(&a, &b);
        package::inquire_current_position_3(&a, &b, &c);
        package::inquire_line_style(&i);
        package::inquire_line_width(&i);
        package::inquire_marker_type(&i);
        (void)package::inquire_view_valid();
        (void)driver::inquire_color();
        (void)driver::inquire_intensity();
        break;
    }
    case 33:
        package::invalidate_view();
        break;
    case 34:
        package::clear_view_surface();
        break;
    case 35: {
        int16_t a = in.int16(), b = in.int16(), c = in.int16();
        package::initialize_package(a, b, c);
        break;
    }
    case 36:
        // The diagnostic prints of the transformation, with their key waits.
        package::state.view_debug = static_cast<int16_t>(in.byte() & 1);
        break;
    case 37:
        package::dump_view_state();
        break;
    case 38: {
        int16_t x = in.coordinate(), y = in.coordinate();
        driver::set_text_cursor(x, y);
        break;
    }
    default: {
        // The length measure on any difference of two 16-bit coordinates.
        int32_t dx = int32_t{in.int16()} - int32_t{in.int16()};
        int32_t dy = int32_t{in.int16()} - int32_t{in.int16()};
        if (package::line_length(dx, dy) < 0) {
            std::fprintf(stderr, "negative length %d for %d, %d\n", package::line_length(dx, dy),
                         dx, dy);
            std::abort();
        }
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::fuzz_input in(data, size);
    support::reset_all_layers();

    const uint8_t mode = in.byte() % 3;
    if (mode < 2) {
        const std::vector<std::string> env{mode == 0 ? "GRAPHICS=4" : "GRAPHICS=5"};
        platform::testing::set_environment(env);
    }
    package::init_view_surface(1);
    real_draw_line = driver::device.draw_line;
    driver::device.draw_line = checking_draw_line;
    package::make_view_transformation();

    for (int call = 0; call < 200 && !in.exhausted(); ++call) run_call(in);

    driver::text_mode();
    (void)platform::testing::take_console_output();
    return 0;
}
