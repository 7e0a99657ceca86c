// Indexed-colour PNG encoding through libpng, into memory.
#include "platform/png_writer.h"

#include <csetjmp>
#include <cstring>
#include <png.h>

namespace platform {

namespace {

struct png_sink {
    uint8_t* data;
    std::size_t size;
    std::size_t capacity;
};

// The buffer is sized beforehand for the picture stored without any
// compression, so writing never allocates inside libpng's call.
extern "C" void put_png_bytes(png_structp png, png_bytep bytes, png_size_t length) {
    auto* sink = static_cast<png_sink*>(png_get_io_ptr(png));
    if (length > sink->capacity - sink->size) png_error(png, "picture larger than expected");
    std::memcpy(sink->data + sink->size, bytes, length);
    sink->size += length;
}

extern "C" void flush_nothing(png_structp) {}

// libpng reports errors by a long jump back here, so this function keeps
// only plain values in its frame: nothing with a destructor is skipped.
bool run_libpng(int width, int height, int bit_depth, const png_color* palette, int colors,
                png_bytep* rows, bool one_index_a_byte, png_sink* sink) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink, put_png_bytes, flush_nothing);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 bit_depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_set_PLTE(png, info, palette, colors);
    png_write_info(png, info);
    if (one_index_a_byte) png_set_packing(png);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool encode_indexed_png(int width, int height, int bit_depth, const std::array<rgb, 4>& palette,
                        int colors, const uint8_t* const* rows, bool one_index_a_byte,
                        png_bytes& out) {
    out = {};
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return false;
    if ((bit_depth != 1 && bit_depth != 2) || colors < 1 || colors > (1 << bit_depth)) return false;
    png_color entries[4];
    for (std::size_t i = 0; i < 4; ++i) entries[i] = {palette[i].r, palette[i].g, palette[i].b};
    // Stored without compression the picture takes its rows with a filter
    // byte each, 5 bytes for every block of deflate's at most 65535, and
    // the chunks and checksums around them: well within the margin.
    std::size_t row_bytes = (static_cast<std::size_t>(width) * static_cast<std::size_t>(bit_depth) + 7) / 8;
    std::size_t raw = static_cast<std::size_t>(height) * (row_bytes + 1);
    std::size_t capacity = raw + raw / 64 + 1024;
    out.data.reset(new uint8_t[capacity]);
    png_sink sink{out.data.get(), 0, capacity};
    // libpng takes rows as non-constant pointers but only reads them.
    auto** row_pointers = const_cast<png_bytep*>(rows);
    if (!run_libpng(width, height, bit_depth, entries, colors, row_pointers, one_index_a_byte, &sink)) {
        out = {};
        return false;
    }
    out.size = sink.size;
    return true;
}

}  // namespace platform
