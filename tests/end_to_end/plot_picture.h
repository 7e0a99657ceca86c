// Reading the snapshot of a run: the PNG decoded to one palette index per
// pixel, with its palette.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace end_to_end {

struct picture {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<png_color> palette;
    std::vector<uint8_t> index;  // row by row from the top

    int at(int x, int y) const { return index[static_cast<std::size_t>(y * width + x)]; }
    bool lit(int x, int y) const { return at(x, y) != 0; }
    friend bool operator==(const picture& a, const picture& b) {
        if (a.width != b.width || a.height != b.height || a.index != b.index) return false;
        if (a.palette.size() != b.palette.size()) return false;
        for (std::size_t i = 0; i < a.palette.size(); ++i) {
            const png_color &p = a.palette[i], &q = b.palette[i];
            if (p.red != q.red || p.green != q.green || p.blue != q.blue) return false;
        }
        return true;
    }
};

// Decodes the PNG that f holds; not ok when it is not one.
inline picture decode_picture(std::FILE* f) {
    // Everything with a destructor lives from before the setjmp, which a
    // decoding error jumps back to.
    picture result;
    std::vector<png_bytep> rows;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return picture{};
    }
    png_init_io(png, f);
    png_read_info(png, info);
    result.width = static_cast<int>(png_get_image_width(png, info));
    result.height = static_cast<int>(png_get_image_height(png, info));
    png_colorp colors = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colors, &count) != 0)
        result.palette.assign(colors, colors + count);
    png_set_packing(png);  // one byte a pixel
    png_read_update_info(png, info);
    result.index.assign(static_cast<std::size_t>(result.width) * result.height, 0);
    for (int y = 0; y < result.height; ++y)
        rows.push_back(result.index.data() + static_cast<std::size_t>(y) * result.width);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    result.ok = true;
    return result;
}

inline picture read_picture(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return picture{};
    picture result = decode_picture(f);
    std::fclose(f);
    return result;
}

}  // namespace end_to_end
