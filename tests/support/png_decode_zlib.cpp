// PNG pictures decoded with zlib and a reader of this file, for builds
// where libpng is not at hand (the Windows build): the chunks checked by
// their CRC, the image data inflated by zlib, the rows unfiltered. It reads
// what a PNG may hold without interlacing: greyscale, RGB, indexed colour,
// with or without alpha, at every bit depth (16-bit samples keep their high
// byte); an interlaced picture is not read.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/png_decode.h"

namespace support::detail {

namespace {

// Four bytes, highest first: 00 00 01 02 gives 258. The caller makes sure that at + 3 is within
// bytes. Each char goes through uint8_t because a signed one of 0x80 or more would spread its sign
// over the higher bits.
uint32_t big_endian(std::string_view bytes, std::size_t at) {
    return (uint32_t{static_cast<uint8_t>(bytes[at])} << 24) |
           (uint32_t{static_cast<uint8_t>(bytes[at + 1])} << 16) |
           (uint32_t{static_cast<uint8_t>(bytes[at + 2])} << 8) |
           static_cast<uint8_t>(bytes[at + 3]);
}

// Picks whichever of left (a), above (b) and upper left (c) lies nearest to a + b - c, ties going
// to a, then b. With a = 10, b = 20, c = 12 the estimate is 18, the distances are 8, 2 and 6, and
// b is chosen.
int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// The filtered rows back to the bytes they were made from, in place.
bool unfilter(std::vector<uint8_t>& data, std::size_t row_bytes, int height,
              std::size_t pixel_bytes, std::vector<uint8_t>& rows) {
    rows.assign(row_bytes * height, 0);
    for (int y = 0; y < height; ++y) {
        // A row in data is a filter byte followed by row_bytes bytes, hence the stride of
        // row_bytes + 1; rows holds the same rows without the filter byte.
        const uint8_t* in = data.data() + y * (row_bytes + 1);
        const uint8_t filter = in[0];
        ++in;
        uint8_t* out = rows.data() + y * row_bytes;
        const uint8_t* up = y > 0 ? out - row_bytes : nullptr;
        for (std::size_t x = 0; x < row_bytes; ++x) {
            // The neighbours come from the output, already restored, so the bytes must be worked
            // left to right and top to bottom. Those outside the picture count as 0.
            const int a = x >= pixel_bytes ? out[x - pixel_bytes] : 0;
            const int b = up != nullptr ? up[x] : 0;
            const int c = up != nullptr && x >= pixel_bytes ? up[x - pixel_bytes] : 0;
            int predicted;
            switch (filter) {
            case 0:
                predicted = 0;
                break;
            case 1:
                predicted = a;
                break;
            case 2:
                predicted = b;
                break;
            case 3:
                predicted = (a + b) / 2;
                break;
            case 4:
                predicted = paeth(a, b, c);
                break;
            default:
                return false;
            }
            // The sum wraps at 256, as the filters require: 200 + 100 is stored as 44.
            out[x] = static_cast<uint8_t>(in[x] + predicted);
        }
    }
    return true;
}

// Sample k of a row packed at the bit depth (16-bit: its high byte).
int sample(const uint8_t* row, std::size_t k, int depth) {
    if (depth == 8) return row[k];
    if (depth == 16) return row[2 * k];
    // Samples are packed from the high bits down. At depth 2, sample 5 starts at bit 10, so it is
    // in byte 1 with a shift of 8 - 2 - 2 = 4.
    const std::size_t bit = k * depth;
    const int shift = 8 - depth - static_cast<int>(bit % 8);
    return (row[bit / 8] >> shift) & ((1 << depth) - 1);
}

}  // namespace

void decode(std::string_view bytes, png_picture& result) {
    // Every early return below leaves ok false, though other fields may already be filled in.
    result = png_picture{};
    constexpr std::string_view signature("\x89PNG\r\n\x1a\n", 8);
    if (bytes.substr(0, 8) != signature) return;
    std::string compressed;
    bool header = false, ended = false;
    int interlace = 0;
    for (std::size_t at = 8; !ended;) {
        // A chunk has 12 bytes besides its body: length, type and CRC, four each. Both checks
        // subtract from what remains, so a huge length cannot overflow a sum, and at stays within
        // bytes.
        if (bytes.size() - at < 12) return;
        const uint32_t length = big_endian(bytes, at);
        if (length > bytes.size() - at - 12) return;
        const std::string_view type = bytes.substr(at + 4, 4);
        const std::string_view body = bytes.substr(at + 8, length);
        // The CRC covers the type and the body but not the length field, so it starts at the type
        // and runs length + 4 bytes.
        const auto* checked = reinterpret_cast<const Bytef*>(bytes.data() + at + 4);
        if (crc32(0, checked, length + 4) != big_endian(bytes, at + 8 + length)) return;
        if (type == "IHDR" && length == 13) {
            header = true;
            result.width = static_cast<int>(big_endian(body, 0));
            result.height = static_cast<int>(big_endian(body, 4));
            result.bit_depth = static_cast<uint8_t>(body[8]);
            result.color_type = static_cast<uint8_t>(body[9]);
            interlace = static_cast<uint8_t>(body[12]);
        } else if (type == "PLTE") {
            for (std::size_t i = 0; i + 2 < body.size(); i += 3)
                result.palette.push_back({static_cast<uint8_t>(body[i]),
                                          static_cast<uint8_t>(body[i + 1]),
                                          static_cast<uint8_t>(body[i + 2])});
        } else if (type == "pHYs" && length == 9) {
            result.has_pixel_shape = true;
            result.pixels_per_unit_x = big_endian(body, 0);
            result.pixels_per_unit_y = big_endian(body, 4);
            result.pixel_unit = static_cast<uint8_t>(body[8]);
        } else if (type == "IDAT") {
            // The image data is one zlib stream that may be split between chunks at any byte, so
            // the pieces are joined here and inflated once after the loop.
            compressed.append(body);
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    // Samples a pixel, by colour type; 0 marks the types PNG does not define, which are refused
    // below.
    constexpr int channels_of[] = {1, 0, 3, 1, 2, 0, 4};
    const int channels = result.color_type <= 6 ? channels_of[result.color_type] : 0;
    // A header width or height of 2^31 or more has become negative by the cast and is refused
    // here. The limit of 16384 a side keeps the buffer sizes below bounded.
    if (!header || interlace != 0 || channels == 0 || result.width <= 0 || result.height <= 0 ||
        result.width > 1 << 14 || result.height > 1 << 14)
        return;
    const int depth = result.bit_depth;
    // Rounded up, as each row starts on a whole byte: 10 pixels of one 1-bit sample take (10 + 7)
    // / 8 = 2 bytes.
    const std::size_t row_bytes =
        (static_cast<std::size_t>(result.width) * channels * depth + 7) / 8;
    std::vector<uint8_t> data((row_bytes + 1) * result.height);
    // Goes in as the room available and comes back as the bytes inflated. Too much data makes
    // uncompress fail and too little leaves size short, so only an exact fit passes.
    uLongf size = static_cast<uLongf>(data.size());
    if (uncompress(data.data(), &size, reinterpret_cast<const Bytef*>(compressed.data()),
                   static_cast<uLong>(compressed.size())) != Z_OK ||
        size != data.size())
        return;
    std::vector<uint8_t> rows;
    // How far back the filters look for the left neighbour: 6 bytes for 16-bit RGB, but 1 where
    // several pixels share a byte and the division gives 0.
    const std::size_t pixel_bytes =
        std::max<std::size_t>(1, static_cast<std::size_t>(channels) * depth / 8);
    if (!unfilter(data, row_bytes, result.height, pixel_bytes, rows)) return;

    const std::size_t n = static_cast<std::size_t>(result.width) * result.height;
    result.paletted = result.color_type == 3;
    result.pixels.resize(n);
    if (result.paletted) result.index.resize(n);
    // The highest value sample() can return, 255 at 16 bits because only the high byte is kept.
    // Grey is stretched by it to 0..255: at depth 2, a sample of 2 becomes 2 * 255 / 3 = 170.
    const int top = depth == 16 ? 255 : (1 << depth) - 1;
    for (int y = 0; y < result.height; ++y) {
        const uint8_t* row = rows.data() + y * row_bytes;
        for (int x = 0; x < result.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * result.width + x;
            // Counted in samples, not bytes. Stepping by channels passes over alpha, which is not
            // read.
            const std::size_t k = static_cast<std::size_t>(x) * channels;
            if (result.paletted) {
                const int index = sample(row, k, depth);
                result.index[i] = static_cast<uint8_t>(index);
                result.pixels[i] = static_cast<std::size_t>(index) < result.palette.size()
                                       ? result.palette[index]
                                       : platform::rgb{};
            } else if (channels <= 2) {
                const auto grey = static_cast<uint8_t>(sample(row, k, depth) * 255 / top);
                result.pixels[i] = {grey, grey, grey};
            } else {
                result.pixels[i] = {static_cast<uint8_t>(sample(row, k, depth)),
                                    static_cast<uint8_t>(sample(row, k + 1, depth)),
                                    static_cast<uint8_t>(sample(row, k + 2, depth))};
            }
        }
    }
    result.ok = true;
}

}  // namespace support::detail
