// PNG pictures decoded by libpng.
#include <png.h>

#include <cstring>
#include <vector>

#include "tests/support/png_decode.h"

namespace support::detail {

namespace {

// Libpng's read position in the caller's bytes, which are viewed and not copied. The offset grows
// only after a read that fits, so it cannot pass the end and the subtraction in read_from_memory
// cannot wrap.
struct memory_reader {
    std::string_view bytes;
    std::size_t at = 0;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t size) {
    auto* in = static_cast<memory_reader*>(png_get_io_ptr(png));
    // png_error does not return: it jumps to the setjmp in decode_from, so a short read copies
    // nothing.
    if (in->bytes.size() - in->at < size) png_error(png, "the picture ends early");
    std::memcpy(out, in->bytes.data() + in->at, size);
    in->at += size;
}

// Everything with a destructor lives from before the setjmp, which a
// decoding error jumps back to; the result is then not ok.
void decode_from(memory_reader& in, png_picture& result) {
    std::vector<png_bytep> rows;
    std::vector<uint8_t> rgb_bytes;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return;
    png_infop info = png_create_info_struct(png);
    // setjmp gives 0 when first called and nonzero when a libpng error jumps back here, so one
    // branch cleans up after both a failed allocation and a broken picture. Resetting the result
    // drops fields filled in before the error.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        result = png_picture{};
        return;
    }
    // Set before png_read_info, which already pulls the signature and the first chunks through it.
    png_set_read_fn(png, &in, read_from_memory);
    png_read_info(png, info);
    result.width = static_cast<int>(png_get_image_width(png, info));
    result.height = static_cast<int>(png_get_image_height(png, info));
    result.bit_depth = png_get_bit_depth(png, info);
    result.color_type = png_get_color_type(png, info);
    result.paletted = result.color_type == PNG_COLOR_TYPE_PALETTE;
    png_uint_32 per_unit_x = 0, per_unit_y = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &per_unit_x, &per_unit_y, &unit) != 0) {
        result.has_pixel_shape = true;
        result.pixels_per_unit_x = per_unit_x;
        result.pixels_per_unit_y = per_unit_y;
        result.pixel_unit = unit;
    }
    png_colorp colors = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colors, &count) != 0) {
        for (int i = 0; i < count; ++i)
            result.palette.push_back({colors[i].red, colors[i].green, colors[i].blue});
    }
    const std::size_t n = static_cast<std::size_t>(result.width) * result.height;
    if (result.paletted) {
        // Indices of 1, 2 or 4 bits are spread to a byte each, so that a row fills exactly width
        // bytes of the index. The update after it puts the change into effect before any row is
        // read.
        png_set_packing(png);  // one byte a pixel
        png_read_update_info(png, info);
        result.index.assign(n, 0);
        for (int y = 0; y < result.height; ++y)
            rows.push_back(result.index.data() + static_cast<std::size_t>(y) * result.width);
        png_read_image(png, rows.data());
        result.pixels.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const uint8_t k = result.index[i];
            // An index past the palette's end, such as 9 with four colours, gets the default
            // colour instead of a read out of bounds.
            result.pixels[i] = k < result.palette.size() ? result.palette[k] : platform::rgb{};
        }
    } else {
        // Any other kind of picture as 8-bit RGB.
        png_set_expand(png);
        // Together with the expansion above, these leave three bytes a pixel whatever the source,
        // which the 3 * n buffer and its row pointers depend on.
        png_set_strip_16(png);
        png_set_strip_alpha(png);
        png_set_gray_to_rgb(png);
        png_read_update_info(png, info);
        rgb_bytes.assign(3 * n, 0);
        for (int y = 0; y < result.height; ++y)
            rows.push_back(rgb_bytes.data() + 3 * static_cast<std::size_t>(y) * result.width);
        png_read_image(png, rows.data());
        result.pixels.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            result.pixels[i] = {rgb_bytes[3 * i], rgb_bytes[3 * i + 1], rgb_bytes[3 * i + 2]};
    }
    // Reads on to the end chunk, so a file cut short after its image data still fails; ok is set
    // only after that.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    result.ok = true;
}

}  // namespace

void decode(std::string_view bytes, png_picture& result) {
    memory_reader in{bytes};
    decode_from(in, result);
}

}  // namespace support::detail
