// Shared set-up for the tests of the package's viewing side. It builds on
// the package's output-side fixture (a clean platform, driver and package,
// a recording draw_line, a view that maps world x, y straight onto device
// x, y) and adds what the viewing tests need besides.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "output_fixture.h"
#include "package/package.h"
#include "platform/pc.h"
#include "tests/support/frame_picture.h"

namespace viewing_test {

// A device segment as a stage receives it, and the recorder of them; the
// recorder serves as draw_line or as any stage's successor.
using stage_call = output_test::segment;
using stage_calls = output_test::segments;
inline stage_calls& calls = output_test::recorded;
inline constexpr auto record_call = output_test::record_line;

class viewing_fixture : public output_test::output_fixture {
protected:
    // Builds the pipeline as the first make_view_transformation builds it
    // (solid, one pixel wide), ending in the recording draw_line.
    static void record_draw_line() {
        driver::device.draw_line = record_call;
        package::set_line_style(0);
        package::set_line_width(1);
    }

    static std::string console() { return platform::testing::take_console_output(); }
};

// Pixel (x, y) of the 320-pixel modes' frame buffer: its 2-bit colour.
inline int pixel_2bit(int x, int y) { return support::pixel(4, x, y); }

}  // namespace viewing_test
