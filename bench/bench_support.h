// Set-up shared by the benchmarks: clean layers, the driver started in a
// chosen video mode, the plot application's two-dimensional view, and the
// damped sine that every whole-run figure is measured on.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/device.h"
#include "package/package.h"
#include "platform/pc.h"
#include "tests/support/reset_program.h"

namespace bench {

// Clean layers and the display in video mode 4 (320 pixels, two bits a
// pixel) or 6 (640 pixels, one bit a pixel), drawing in the highest colour.
inline void start_display(int16_t mode) {
    support::reset_program();
    const std::string graphics = mode == 6 ? "GRAPHICS=6" : "GRAPHICS=" + std::to_string(mode);
    const std::string entries[] = {graphics};
    platform::testing::set_environment(entries);
    package::initialize_package(0, 0, 2);
    package::init_view_surface(1);
    driver::set_color(driver::device.dev_max_color);
}

// The view the plot application sets up for its default layout: the whole
// NDC space of the device, the window (0..20, -1..1), window clipping on.
inline void start_plot_view(int16_t mode) {
    start_display(mode);
    package::set_ndc_space_2(driver::device.dev_ndc_width, driver::device.dev_ndc_height);
    package::set_viewport_3(0.225, 1.0, 0.03888, 0.648, 0.0, 1.0);
    package::set_window_clipping(1);
    package::set_window(0.0, 20.0, -1.0, 1.0);
    package::make_view_transformation();
    driver::set_color(driver::device.dev_max_color);
}

// The test signal: a damped sine sampled at x = 0, 0.02, 0.04, ...
inline double damped_sine(int i) {
    const double x = i * 0.02;
    return std::exp(-0.1 * x) * std::sin(2.0 * x);
}

// A data file of `points` lines "x y", every hundredth point (from the
// 50th, up to 200 of them) with a one-word label, as bench/compare writes
// it.
inline std::string damped_sine_file(int points) {
    std::string text = "; damped sine\n";
    char line[64];
    for (int i = 0; i < points; ++i) {
        const bool labelled = i % 100 == 50 && i < 20000;
        const int n =
            labelled ? std::snprintf(line, sizeof line, "%.4f %.6f \"p%d\"\n", i * 0.02,
                                     damped_sine(i), i)
                     : std::snprintf(line, sizeof line, "%.4f %.6f\n", i * 0.02, damped_sine(i));
        text.append(line, static_cast<std::size_t>(n));
    }
    return text;
}

// A file in a fresh temporary folder holding `contents`; its path.
std::string temporary_file(const std::string& name, const std::string& contents);

}  // namespace bench
