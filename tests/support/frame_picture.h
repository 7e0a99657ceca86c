// A plain reading and writing of the adapter's frame buffer, written from
// the layout of video memory alone, for checking the platform against it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/modes.h"
#include "platform/pc.h"

namespace support {

inline int row_start(int y) { return (y % 2) * 8192 + (y / 2) * 80; }

// Where pixel (x, y) of a graphics mode of bits bits a pixel stands in
// memory laid out as video memory is: its byte, and the shift of its bits
// there, the leftmost pixel of a byte in its highest bits (bits 7-6 at two
// bits a pixel, bit 7 at one).
struct pixel_place {
    int byte, shift, mask;
};
inline pixel_place place_of(int16_t mode, int x, int y) {
    const int bits = platform::facts_of(mode).bits_per_pixel;
    const int per_byte = 8 / bits;
    return {row_start(y) + x / per_byte, 8 - bits * (x % per_byte + 1), (1 << bits) - 1};
}

// Pixel (x, y) of a graphics mode, in memory laid out as video memory is.
inline int pixel(const uint8_t* memory, int16_t mode, int x, int y) {
    const pixel_place p = place_of(mode, x, y);
    return (memory[p.byte] >> p.shift) & p.mask;
}

// The same pixel of the frame buffer.
inline int pixel(int16_t mode, int x, int y) { return pixel(platform::frame_buffer(), mode, x, y); }

inline void set_pixel(int16_t mode, int x, int y, int value) {
    const pixel_place p = place_of(mode, x, y);
    uint8_t& byte = platform::frame_buffer()[p.byte];
    byte = static_cast<uint8_t>((byte & ~(p.mask << p.shift)) | ((value & p.mask) << p.shift));
}

inline int screen_width(int16_t mode) { return platform::facts_of(mode).width; }
inline int text_columns(int16_t mode) { return platform::facts_of(mode).text_columns; }
inline int highest_color(int16_t mode) { return platform::facts_of(mode).highest_color(); }

// The picture of the current graphics mode written into video memory: one
// palette index a pixel, row by row from the top (screen_width(mode) by 200).
inline void set_picture(int16_t mode, const std::vector<uint8_t>& index) {
    const int width = screen_width(mode);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < width; ++x)
            set_pixel(mode, x, y, index[static_cast<std::size_t>(y) * width + x]);
}

// Rows y0..y1, columns x0..x1 as ASCII art, one text per row ending in a
// line feed: '#' lit (any colour but 0), '.' colour 0.
inline std::string frame_art(int16_t mode, int x0, int y0, int x1, int y1) {
    std::string art;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) art += pixel(mode, x, y) != 0 ? '#' : '.';
        art += '\n';
    }
    return art;
}

// The number of set bits in the whole frame buffer.
inline int lit_bits() {
    int count = 0;
    for (int i = 0; i < platform::frame_buffer_size; ++i)
        for (int bit = 0; bit < 8; ++bit) count += (platform::frame_buffer()[i] >> bit) & 1;
    return count;
}

// The pixels of one 8x8 character cell as ASCII art, one text per row:
// '.' colour 0, otherwise the colour's digit.
inline std::string cell_picture(int16_t mode, int row, int column) {
    std::string art;
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            int value = pixel(mode, column * 8 + c, row * 8 + r);
            art += value == 0 ? '.' : static_cast<char>('0' + value);
        }
        art += '\n';
    }
    return art;
}

}  // namespace support
