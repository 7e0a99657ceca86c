// Text on the device: the BIOS cursor placed on the character cell that holds
// a device point, and characters sent through the console, which in a
// graphics mode draws each glyph at the cursor and moves it one cell on.

#include <cstdint>

#include "driver/device.h"
#include "platform/pc.h"

namespace driver {

// A point off the screen is first moved onto the nearest edge pixel. Row k
// takes y from 8k + 3 to 8k + 10 (the glyph middle at or above y); the
// divisions truncate toward zero, so y = 0, 1 and 2 give row 0 as well.
void set_text_cursor(int16_t x, int16_t y) {
    if (y < 0) y = 0;
    if (y >= device.dev_height) y = static_cast<int16_t>(device.dev_height - 1);
    if (x < 0) x = 0;
    if (x >= device.dev_width) x = static_cast<int16_t>(device.dev_width - 1);
    const int16_t column = static_cast<int16_t>((x - device.dev_char_xoff) / device.dev_char_width);
    const int16_t row =
        static_cast<int16_t>((y - device.dev_glyph_height / 2) / device.dev_char_height);
    platform::set_cursor_position(0, row, column);
}

void dev_puts(const char* text) { platform::console_write(text); }

void dev_putchar(int16_t c) { platform::console_output(static_cast<char>(c)); }

}  // namespace driver
