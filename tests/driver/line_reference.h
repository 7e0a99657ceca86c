// A plain line reference for the drawer tests: pixels by (x, y), set or
// cleared one at a time through row_offset, with none of the drawers'
// address or mask stepping.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/modes.h"
#include "platform/pc.h"

namespace driver_test {

using pixel = std::pair<int32_t, int32_t>;

// Every pixel of the unbounded line from (x1, y1) to (x2, y2), in tracing
// order: traced from the end with the smaller x (from (x1, y1) when both x
// are equal), one pixel per step along the longer difference. The shorter
// coordinate follows the true line to the nearest pixel; when the true line
// passes exactly half-way, it steps.
inline std::vector<pixel> reference_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int64_t dx = int64_t{x2} - x1;
    const int64_t dy = y2 >= y1 ? int64_t{y2} - y1 : int64_t{y1} - y2;
    const int32_t ystep = y2 >= y1 ? 1 : -1;
    const bool x_major = dx >= dy;
    const int64_t major = x_major ? dx : dy;
    const int64_t minor = x_major ? dy : dx;

    std::vector<pixel> pixels;
    int32_t x = x1, y = y1;
    // acc is 2 * major times how far the true line lies beyond the traced
    // pixel in the shorter direction.
    int64_t acc = 0;
    pixels.emplace_back(x, y);
    for (int64_t i = 0; i < major; ++i) {
        acc += 2 * minor;
        const bool minor_step = acc >= major;
        if (minor_step) acc -= 2 * major;
        if (x_major) {
            x += 1;
            if (minor_step) y += ystep;
        } else {
            y += ystep;
            if (minor_step) x += 1;
        }
        pixels.emplace_back(x, y);
    }
    return pixels;
}

// A frame buffer picture of one graphics mode: 2 bits a pixel (320 wide,
// modes 4 and 5) or 1 bit a pixel (640 wide, mode 6), as the mode's facts
// say.
struct frame {
    int16_t mode;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(platform::frame_buffer_size, 0);

    int pixel_bits() const { return platform::facts_of(mode).bits_per_pixel; }
    int width() const { return platform::facts_of(mode).width; }
    bool on_screen(int32_t x, int32_t y) const {
        return x >= 0 && x < width() && y >= 0 && y < 200;
    }

    // The byte and the bit shift of pixel (x, y), on the screen: the
    // leftmost pixel of a byte in its highest bits.
    std::pair<int, int> locate(int32_t x, int32_t y) const {
        const int per_byte = 8 / pixel_bits();
        const int byte = platform::row_offset(y) + x / per_byte;
        const int shift = 8 - pixel_bits() * (x % per_byte + 1);
        return {byte, shift};
    }

    int get(int32_t x, int32_t y) const {
        const auto [byte, shift] = locate(x, y);
        return (bytes[byte] >> shift) & ((1 << pixel_bits()) - 1);
    }

    // ORs colour into the pixel (the 2-bit drawer), or lights it (1-bit).
    void set(int32_t x, int32_t y, int color) {
        const auto [byte, shift] = locate(x, y);
        const int value = pixel_bits() == 2 ? color : 1;
        bytes[byte] = static_cast<uint8_t>(bytes[byte] | value << shift);
    }

    // Clears the bits of colour in the pixel (2-bit), or the pixel (1-bit).
    void clear(int32_t x, int32_t y, int color) {
        const auto [byte, shift] = locate(x, y);
        const int value = pixel_bits() == 2 ? color : 1;
        bytes[byte] = static_cast<uint8_t>(bytes[byte] & ~(value << shift));
    }

    // The on-screen pixels of the line, set or cleared.
    void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int color, bool erase) {
        for (const auto& [x, y] : reference_line(x1, y1, x2, y2)) {
            if (!on_screen(x, y)) continue;
            if (erase) {
                clear(x, y, color);
            } else {
                set(x, y, color);
            }
        }
    }

    // Rows y0.. of pixels x0..x0+w-1 as text: the colour digit for 2 bits a
    // pixel, '#' lit and '.' dark for 1 bit.
    std::string picture(int x0, int y0, int w, int h) const {
        std::string text;
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                const int v = get(x, y);
                text += pixel_bits() == 2 ? static_cast<char>('0' + v) : (v != 0 ? '#' : '.');
            }
            text += '\n';
        }
        return text;
    }
};

}  // namespace driver_test
