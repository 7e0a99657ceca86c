// Indexed-colour PNG files of the screen's few colours, for the snapshot and
// for any view that hands pictures on as PNG.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/view.h"

namespace platform {

struct png_bytes {
    std::unique_ptr<uint8_t[]> data;
    std::size_t size = 0;
};

// Encodes height rows of width palette indices as an indexed PNG of
// bit_depth 1 or 2 bits a pixel with the first colors entries of palette.
// rows[y] holds row y packed at bit_depth bits a pixel, leftmost pixel in
// the high bits, or, when one_index_a_byte, one index a byte (only its low
// bit_depth bits are taken). Quick compression and no filter: the pictures
// are line drawings of a few kilobytes. False when the size, depth or
// number of colours is out of range.
bool encode_indexed_png(int width, int height, int bit_depth, const std::array<rgb, 4>& palette,
                        int colors, const uint8_t* const* rows, bool one_index_a_byte,
                        png_bytes& out);

}  // namespace platform
