// Shared set-up for the tests of the package's output side: a clean
// platform, driver and package, a draw_line that records the segments it
// receives, and a viewing matrix that maps world x, y straight onto device
// x, y.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "driver/device.h"
#include "host/process.h"
#include "package/package.h"
#include "platform/pc.h"

namespace output_test {

struct segment {
    int16_t x1, y1, x2, y2;
    friend bool operator==(const segment&, const segment&) = default;
    friend std::ostream& operator<<(std::ostream& out, const segment& s) {
        return out << "(" << s.x1 << "," << s.y1 << ")-(" << s.x2 << "," << s.y2 << ")";
    }
};

using segments = std::vector<segment>;

inline segments recorded;

inline void record_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    recorded.push_back({x1, y1, x2, y2});
}

// Each segment moved by (dx, dy).
inline segments shifted(const segments& list, int16_t dx, int16_t dy) {
    segments out;
    for (const segment& s : list) {
        out.push_back({static_cast<int16_t>(s.x1 + dx), static_cast<int16_t>(s.y1 + dy),
                       static_cast<int16_t>(s.x2 + dx), static_cast<int16_t>(s.y2 + dy)});
    }
    return out;
}

class output_fixture : public ::testing::Test {
protected:
    void SetUp() override {
        host::testing::reset();
        platform::testing::reset();
        driver::testing::reset();
        package::testing::reset();
        recorded.clear();
        driver::device.draw_line = record_line;
        identity_view();
    }

    // Device geometry without starting the driver: 320 pixels across (four
    // colours) or 640 (two colours), 200 rows.
    static void use_device_width(int16_t width) {
        driver::device.dev_width = width;
        driver::device.dev_max_color = width == 640 ? 0 : 3;
        driver::device.dev_text_cols = width == 640 ? 80 : 40;
    }

    // World (x, y) lands on device pixel (x, y) under parallel projection.
    static void identity_view() {
        package::state.rot[0][0] = 1.0;
        package::state.rot[1][1] = 1.0;
    }

    // What a line handed to the head of the pipeline draws, as line_abs_3
    // hands it on (with ends_swapped cleared).
    static const segments& through_pipeline(const segment& line) {
        recorded.clear();
        package::state.ends_swapped = 0;
        package::state.line_head(line.x1, line.y1, line.x2, line.y2);
        return recorded;
    }

    static void set_clip_window(int16_t left, int16_t right, int16_t top, int16_t bottom) {
        package::state.wmin1 = left;
        package::state.wmax1 = right;
        package::state.wmin2 = top;
        package::state.wmax2 = bottom;
    }

    // Starts the real driver in the mode GRAPHICS selects ("4" for 320
    // pixels, "" for 640) and fits the markers, as the program does.
    static void start_real_surface(const std::string& graphics) {
        std::vector<std::string> environment;
        if (!graphics.empty()) environment.push_back("GRAPHICS=" + graphics);
        platform::testing::set_environment(environment);
        package::init_view_surface(1);
    }
};

}  // namespace output_test
