// Fuzz target: the indexed-PNG encoder of the snapshot and the kitty view,
// on pictures of any size, depth and content.
//
// The input describes a picture: its size (1 to 1024 by 1 to 256 pixels),
// 1 or 2 bits a pixel, the number of colours, whether the rows are packed or
// hold one index a byte, and its pixels as runs of one index. The encoded
// file is read back with libpng, an independent decoder, which checks the
// chunks' CRCs and the zlib stream; the header, the palette and every pixel
// must be what was given.

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/png_writer.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

struct memory_reader {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<memory_reader*>(png_get_io_ptr(png));
    if (length > r->size - r->at) png_error(png, "read past the end of the file");
    std::memcpy(out, r->data + r->at, length);
    r->at += length;
}

void on_png_error(png_structp, png_const_charp message) {
    std::fprintf(stderr, "libpng: %s\n", message);
    fail("the encoded file does not decode");
}

void on_png_warning(png_structp, png_const_charp message) {
    std::fprintf(stderr, "libpng warning: %s\n", message);
    fail("the encoded file draws a warning from the decoder");
}

struct picture {
    int width, height, depth, colors;
    std::array<platform::rgb, 4> palette;
    std::vector<uint8_t> index;  // width * height, one index a pixel
};

// Decodes the file into one index a pixel; aborts on anything unexpected.
std::vector<uint8_t> decode(const platform::png_bytes& file, const picture& p) {
    memory_reader reader{file.data.get(), file.size, 0};
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &reader, read_from_memory);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, color_type = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &color_type, &interlace, nullptr, nullptr);
    if (static_cast<int>(width) != p.width || static_cast<int>(height) != p.height ||
        depth != p.depth || color_type != PNG_COLOR_TYPE_PALETTE || interlace != PNG_INTERLACE_NONE)
        fail("the header differs from the picture");
    png_colorp palette = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &palette, &entries) == 0 || entries != p.colors)
        fail("the palette has the wrong number of entries");
    for (int i = 0; i < entries; ++i)
        if (palette[i].red != p.palette[i].r || palette[i].green != p.palette[i].g ||
            palette[i].blue != p.palette[i].b)
            fail("a palette entry differs");
    png_set_packing(png);
    png_read_update_info(png, info);
    std::vector<uint8_t> pixels(static_cast<size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
        png_read_row(png, pixels.data() + static_cast<size_t>(y) * p.width, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    if (reader.at != reader.size) fail("bytes after the end of the file");
    return pixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::fuzz_input in(data, size);
    picture p;
    const uint8_t kind = in.byte();
    p.depth = (kind & 1) ? 2 : 1;
    p.colors = 1 + (kind >> 1) % (1 << p.depth);
    const bool one_index_a_byte = (kind & 0x80) != 0;
    switch ((kind >> 4) & 3) {
    case 0:  // the snapshot's own sizes
        p.width = p.depth == 2 ? 320 : 640;
        p.height = 200;
        break;
    default:
        p.width = 1 + in.word() % 1024;
        p.height = 1 + in.byte();
        break;
    }
    for (auto& c : p.palette) c = {in.byte(), in.byte(), in.byte()};

    // Pixels as runs of one index, from the rest of the input, repeated.
    const size_t pixel_count = static_cast<size_t>(p.width) * p.height;
    p.index.resize(pixel_count);
    std::vector<uint8_t> runs;
    while (!in.exhausted()) runs.push_back(in.byte());
    if (runs.empty()) runs.push_back(0);
    size_t at = 0;
    for (size_t r = 0; at < pixel_count; r = (r + 1) % runs.size()) {
        const uint8_t run = runs[r];
        const size_t length = std::min<size_t>(1 + (run >> 2) * (run >> 2), pixel_count - at);
        std::memset(p.index.data() + at, (run & 3) % p.colors, length);
        at += length;
    }

    // The rows packed here, or handed over one index a byte (with the
    // index's higher bits set, which the packing must ignore).
    const size_t w = static_cast<size_t>(p.width);
    const size_t row_bytes = (w * p.depth + 7) / 8;
    std::vector<uint8_t> storage(one_index_a_byte ? pixel_count : row_bytes * p.height, 0);
    std::vector<const uint8_t*> rows(static_cast<size_t>(p.height));
    for (size_t y = 0; y < rows.size(); ++y) {
        uint8_t* row = storage.data() + y * (one_index_a_byte ? w : row_bytes);
        rows[y] = row;
        for (size_t x = 0; x < w; ++x) {
            const uint8_t v = p.index[y * w + x];
            if (one_index_a_byte) {
                row[x] = static_cast<uint8_t>(v | (0xF0 & kind << 4));
            } else {
                const size_t bit = x * p.depth;
                row[bit / 8] |= static_cast<uint8_t>(v << (8 - p.depth - bit % 8));
            }
        }
    }
    platform::packed_rows by_bytes;
    if (one_index_a_byte) {
        by_bytes = platform::pack_indices(storage, p.width, p.height, p.depth);
        rows = by_bytes.rows;
    }

    platform::png_bytes file;
    const platform::png_picture image{
        p.width, p.height, p.depth,
        std::span<const platform::rgb>(p.palette.data(), static_cast<size_t>(p.colors)),
        rows.data()};
    if (!platform::encode_indexed_png(image, file)) fail("the encoder refused a valid picture");
    const std::vector<uint8_t> decoded = decode(file, p);
    for (size_t i = 0; i < pixel_count; ++i) {
        if (decoded[i] == p.index[i]) continue;
        std::fprintf(stderr, "%dx%d, %d bits, %d colours, %s: pixel (%zu, %zu) is %d, not %d\n",
                     p.width, p.height, p.depth, p.colors, one_index_a_byte ? "bytes" : "packed",
                     i % w, i / w, decoded[i], p.index[i]);
        fail("the decoded pixels differ from the picture");
    }
    return 0;
}
