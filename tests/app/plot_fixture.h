// In-process drawing of axes and data: a clean platform, driver, package and
// settings record, the device started as the program starts it, and
// recorders that stand in for the device's draw_line and dev_puts and note
// where the package's current position was when each was called.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/axis_scaling.h"
#include "app/plot_settings.h"
#include "driver/device.h"
#include "package/package.h"
#include "platform/pc.h"
#include "platform/view.h"
#include "tests/support/reset_layers.h"

namespace plot_test {

// One call of draw_line: its device points, the current position in world
// coordinates (the end of the line being drawn, or a marker's centre), and
// the attributes in force.
struct drawn {
    int16_t x1, y1, x2, y2;
    double end_x, end_y;
    int16_t line_style, line_width, color, marker_type;
};

// One call of dev_puts: the text and the current position it is written at.
struct written {
    std::string text;
    double x, y;
};

inline std::vector<drawn> lines;
inline std::vector<written> texts;

inline void record_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const package::package_state& s = package::state;
    lines.push_back({x1, y1, x2, y2, s.cp_x, s.cp_y, s.line_style, s.line_width,
                     driver::device.dev_color, s.marker_type});
}

inline void record_text(const char* text) {
    texts.push_back({text, package::state.cp_x, package::state.cp_y});
}

class plot_fixture : public ::testing::Test {
protected:
    void SetUp() override {
        support::reset_all_layers();
        lines.clear();
        texts.clear();
    }
    void TearDown() override { app::testing::reset(); }

    // The display in the mode graphics selects ("4" or "5" for 320 pixels,
    // "" for 640), NDC space as the program sets it, the viewport, the axes
    // scaled from the given limits, the transformation made and the drawing
    // colour set. With record, draw_line and dev_puts are the recorders.
    static void start(const std::string& graphics, double vp_xmin, double vp_xmax, double vp_ymin,
                      double vp_ymax, double x_lo, double x_hi, double y_lo, double y_hi,
                      bool record = true, int16_t x_log = 0, int16_t y_log = 0) {
        std::vector<std::string> environment;
        if (!graphics.empty()) environment.push_back("GRAPHICS=" + graphics);
        platform::testing::set_environment(environment);
        package::initialize_package(0, 0, 2);
        package::init_view_surface(1);
        if (record) {
            driver::device.draw_line = record_line;
            driver::device.dev_puts = record_text;
        }
        package::set_ndc_space_2(driver::device.dev_ndc_width, driver::device.dev_ndc_height);
        package::set_viewport_3(vp_xmin, vp_xmax, vp_ymin, vp_ymax, 0.0, 1.0);
        package::set_window_clipping(1);
        app::scale_axes(x_lo, x_hi, 6, x_log, y_lo, y_hi, 6, y_log);
        package::make_view_transformation();
        driver::set_color(driver::device.dev_max_color);
        lines.clear();
        texts.clear();
    }

    // Points (and labels on some of them) in the settings record, as data
    // input leaves them: heap arrays and heap copies of the labels.
    struct label_at {
        int point;
        const char* text;
    };
    static void set_points(const std::vector<std::pair<double, double>>& points,
                           const std::vector<label_at>& labels = {}) {
        app::plot_settings& s = app::settings;
        s.x_values = static_cast<double*>(std::malloc(app::max_points * sizeof(double)));
        s.y_values = static_cast<double*>(std::malloc(app::max_points * sizeof(double)));
        for (std::size_t i = 0; i < points.size(); ++i) {
            s.x_values[i] = points[i].first;
            s.y_values[i] = points[i].second;
        }
        s.last_point = static_cast<int16_t>(points.size()) - 1;
        for (std::size_t k = 0; k < labels.size(); ++k) {
            char* copy = static_cast<char*>(std::malloc(std::strlen(labels[k].text) + 1));
            std::strcpy(copy, labels[k].text);
            s.label_point[k] = static_cast<int16_t>(labels[k].point);
            s.label_text[k] = copy;
        }
        s.label_count = static_cast<int16_t>(labels.size());
    }

    // The screen as the view would show it: one palette index per pixel.
    static platform::screen_image screen() { return platform::current_screen(); }
};

}  // namespace plot_test
