// PNG files read back for the tests, fuzz targets and benchmarks, with
// libpng (or, where it is not at hand, zlib and a small reader): one palette index a pixel (indexed
// pictures) and every pixel's colour, so that a picture can be compared with the screen it shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/view.h"

namespace support {

struct png_picture {
    bool ok = false;  // the bytes decoded as a PNG picture
    int width = 0, height = 0;
    int bit_depth = 0;
    int color_type = 0;     // PNG's colour type: 3 for indexed colour
    bool paletted = false;  // indexed colour
    std::vector<platform::rgb> palette;
    std::vector<uint8_t> index;         // paletted: one index a pixel, row by row from the top
    std::vector<platform::rgb> pixels;  // every pixel's colour, row by row from the top
    // The pHYs chunk, when there is one: pixels per unit across and down,
    // and the unit (0 unknown, 1 the metre).
    bool has_pixel_shape = false;
    uint32_t pixels_per_unit_x = 0, pixels_per_unit_y = 0;
    int pixel_unit = 0;

    int at(int x, int y) const { return index[static_cast<std::size_t>(y) * width + x]; }
    bool lit(int x, int y) const { return at(x, y) != 0; }
    platform::rgb color(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
    // Same size, same indices and the same palette.
    friend bool operator==(const png_picture& a, const png_picture& b);
};

bool same_color(platform::rgb a, platform::rgb b);

// Decodes the PNG that bytes hold; not ok when they are not one.
png_picture decode_png(std::string_view bytes);
// The PNG file at path; not ok when it cannot be read or decoded.
png_picture read_png(const std::string& path);

}  // namespace support
