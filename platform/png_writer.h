// Indexed-colour PNG files of the screen's few colours, for the snapshot and
// for any view that hands pictures on as PNG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/view.h"

namespace platform {

struct png_bytes {
    std::unique_ptr<uint8_t[]> data;
    std::size_t size = 0;
};

// An indexed picture as the encoder takes it: height rows of width pixels,
// each row packed at bit_depth bits a pixel, leftmost pixel in the high bits,
// the rest of a row's last byte 0 (the way video memory and PNG hold them).
struct png_picture {
    int width = 0;
    int height = 0;
    int bit_depth = 1;                     // 1 or 2
    std::span<const rgb> palette;          // 1 to 1 << bit_depth colours
    const uint8_t* const* rows = nullptr;  // height rows of (width * bit_depth + 7) / 8 bytes
    // The shape of a pixel, for viewers that honour it: a pHYs chunk of
    // pixels per unit across and down, the unit unknown (only their ratio
    // counts). A pixel twice as tall as wide has 2 across and 1 down. Both
    // 0: no such chunk, and the pixels are square.
    uint32_t pixels_per_unit_x = 0;
    uint32_t pixels_per_unit_y = 0;
};

// Encodes the picture as an indexed PNG with its palette. Quick compression
// and no filter: the pictures are line drawings of a few kilobytes. False
// when the size, depth or number of colours is out of range, or when only
// one of the pixel shape's two numbers is 0 or either exceeds 2^31 - 1.
bool encode_indexed_png(const png_picture& picture, png_bytes& out);

// Palette indices, one a byte, row by row from the top, packed into the rows
// png_picture takes; only the low bit_depth bits of each index are taken.
struct packed_rows {
    std::vector<uint8_t> bytes;
    std::vector<const uint8_t*> rows;
};
packed_rows pack_indices(std::span<const uint8_t> index, int width, int height, int bit_depth);

}  // namespace platform
