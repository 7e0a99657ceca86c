// The text cursor's cell for a device point, and text through the console.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "driver/device.h"
#include "host/process.h"
#include "platform/pc.h"
#include "tests/driver/driver_fixture.h"

namespace {

// Checks which character cell the text cursor moves to for a device point, and that console text
// comes out unchanged. The table pairs points in graphics modes 4 and 6 with expected cells, and
// the first test sets up the device anew for each entry before comparing the position that the
// platform reports.
struct cell_case {
    const char* graphics;
    int16_t x, y;
    int row, column;
};

// Row k takes y from 8k + 3 to 8k + 10; row 0 from 0 to 10.
constexpr cell_case cell_cases[] = {
    {"4", 0, 0, 0, 0},           {"4", 0, 2, 0, 0},           {"4", 0, 3, 0, 0},
    {"4", 0, 10, 0, 0},          {"4", 0, 11, 1, 0},          {"4", 0, 18, 1, 0},
    {"4", 0, 19, 2, 0},          {"4", 0, 195, 24, 0},        {"4", 0, 199, 24, 0},
    {"4", 7, 0, 0, 0},           {"4", 8, 0, 0, 1},           {"4", 319, 0, 0, 39},
    {"4", 320, 0, 0, 39},        {"4", 639, 0, 0, 39},        {"4", -20, 250, 24, 0},
    {"4", -32768, -32768, 0, 0}, {"4", 32767, 32767, 24, 39}, {"6", 639, 0, 0, 79},
    {"6", 640, 100, 12, 79},     {"6", 319, 0, 0, 39},        {"6", 8, 11, 1, 1},
    {"6", -20, 250, 24, 0},      {"6", 32767, -1, 0, 79},
};

class text_cursor_test : public driver_test::driver_fixture {};

TEST_F(text_cursor_test, moves_the_cursor_to_the_cell_of_the_point) {
    for (const auto& c : cell_cases) {
        // The three resets come before the graphics start, so no cursor position or mode is
        // carried over from the previous entry.
        host::testing::reset();
        platform::testing::reset();
        driver::testing::reset();
        start_with_graphics(c.graphics);
        driver::set_text_cursor(c.x, c.y);
        EXPECT_EQ(platform::testing::cursor_row(), c.row)
            << "mode " << c.graphics << " (" << c.x << ", " << c.y << ")";
        EXPECT_EQ(platform::testing::cursor_column(), c.column)
            << "mode " << c.graphics << " (" << c.x << ", " << c.y << ")";
    }
}

TEST_F(text_cursor_test, text_goes_through_the_console_as_it_is) {
    // Conversion directives in a text are characters like any other.
    driver::device.dev_puts("x = %d%s%n 100%\n");
    // This text and the character after it must share one line, which shows that dev_puts adds no
    // line end.
    driver::device.dev_puts("no line end");
    driver::device.dev_putchar('!');
    EXPECT_EQ(platform::testing::take_console_output(), "x = %d%s%n 100%\nno line end!");
}

}  // namespace
