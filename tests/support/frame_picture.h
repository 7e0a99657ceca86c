// A plain reading and writing of the adapter's frame buffer, written from
// the layout of video memory alone, for checking the platform against it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc.h"

namespace support {

inline int row_start(int y) { return (y % 2) * 8192 + (y / 2) * 80; }

// Pixel (x, y) of mode 4 or 5 (two bits, leftmost pixel in bits 7-6) or of
// mode 6 (one bit, leftmost pixel in bit 7), in memory laid out as video
// memory is.
inline int pixel(const uint8_t* memory, int16_t mode, int x, int y) {
    if (mode == 6) return (memory[row_start(y) + x / 8] >> (7 - x % 8)) & 1;
    return (memory[row_start(y) + x / 4] >> (6 - 2 * (x % 4))) & 3;
}

// The same pixel of the frame buffer.
inline int pixel(int16_t mode, int x, int y) { return pixel(platform::frame_buffer(), mode, x, y); }

inline void set_pixel(int16_t mode, int x, int y, int value) {
    uint8_t* memory = platform::frame_buffer();
    if (mode == 6) {
        uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
        uint8_t& byte = memory[row_start(y) + x / 8];
        byte = static_cast<uint8_t>(value ? (byte | bit) : (byte & ~bit));
    } else {
        int shift = 6 - 2 * (x % 4);
        uint8_t& byte = memory[row_start(y) + x / 4];
        byte = static_cast<uint8_t>((byte & ~(3 << shift)) | ((value & 3) << shift));
    }
}

// The picture of the current graphics mode written into video memory: one
// palette index a pixel, row by row from the top (screen_width(mode) by 200).
inline void set_picture(int16_t mode, const std::vector<uint8_t>& index) {
    const int width = mode == 6 ? 640 : 320;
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

inline int screen_width(int16_t mode) { return mode == 6 ? 640 : 320; }
inline int text_columns(int16_t mode) { return mode == 6 ? 80 : 40; }
inline int highest_color(int16_t mode) { return mode == 6 ? 1 : 3; }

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
