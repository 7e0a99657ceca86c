// The indexed-PNG encoder, decoded back by a plain reader written here on
// zlib: every chunk's CRC, the header and palette, the zlib stream inflated
// by zlib itself to exactly the unfiltered rows, and the pixels; and read by
// libpng from a file, for rows given one index a byte or packed.
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/png_writer.h"
#include "tests/support/png_picture.h"
#include "tests/support/scratch_folder.h"

namespace {

using support::scratch_folder;

// Palette-index pictures go through the encoder and come back from a decoder for comparison with
// the source. Most tests take the same path: make_picture or a literal row gives indices,
// pack_indices or a hand-written loop packs them, encode_indexed_png makes the file in memory, and
// the local read_png takes it apart. The encoder is handed row pointers, so the packed buffers
// have to outlive the call. The reader reports faults through EXPECT_ and can return a half-filled
// picture, which is why callers assert a size before they index into it.
uint32_t big_endian(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// Stays at its defaults for whatever the file did not supply: bit_depth 0 means no header was
// read, and an empty index means decoding stopped before the pixels.
struct decoded {
    uint32_t width = 0, height = 0;
    int bit_depth = 0;
    std::vector<platform::rgb> palette;
    std::vector<std::vector<uint8_t>> index;  // one entry a pixel
    bool has_phys = false;                    // a pHYs chunk, before the first IDAT
    uint32_t per_unit_x = 0, per_unit_y = 0;
};

// Reads the file chunk by chunk, checking what a strict decoder checks.
// Only what the encoder is meant to write is accepted: indexed colour, no
// interlace, every row with filter 0 and its unused low bits 0.
decoded read_png(const platform::png_bytes& file) {
    decoded picture;
    const uint8_t* data = file.data.get();
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_GE(file.size, 8u);
    // EXPECT_GE records a failure but does not stop the function, so this return is what keeps
    // memcmp from reading past a short file.
    if (file.size < 8) return picture;
    EXPECT_EQ(std::memcmp(data, signature, 8), 0);
    std::vector<std::string> order;
    std::vector<uint8_t> compressed;
    std::size_t at = 8;
    // A chunk is 12 bytes besides its body: length, type and CRC of 4 each. An empty chunk such as
    // IEND therefore just fits when at + 12 equals the size.
    while (at + 12 <= file.size) {
        const uint32_t length = big_endian(data + at);
        EXPECT_LE(at + 12 + length, file.size);
        // The length comes from the file itself, so it is checked before the CRC and the body are
        // read through it.
        if (at + 12 + length > file.size) return picture;
        const std::string type(reinterpret_cast<const char*>(data + at + 4), 4);
        const uint8_t* body = data + at + 8;
        // The CRC covers the type and the body but not the length field, hence the start at offset
        // 4 and the count of length + 4. The stored value follows the body directly.
        const uLong crc = crc32(crc32(0L, nullptr, 0), data + at + 4, length + 4);
        EXPECT_EQ(big_endian(body + length), crc) << type;
        order.push_back(type);
        if (type == "IHDR") {
            EXPECT_EQ(length, 13u);
            picture.width = big_endian(body);
            picture.height = big_endian(body + 4);
            picture.bit_depth = body[8];
            EXPECT_EQ(body[9], 3) << "indexed colour";
            EXPECT_EQ(body[10], 0);
            EXPECT_EQ(body[11], 0);
            EXPECT_EQ(body[12], 0) << "not interlaced";
        } else if (type == "PLTE") {
            EXPECT_EQ(length % 3, 0u);
            // The bound i + 2 < length takes whole triples only, so a palette with a wrong length
            // fails the check above without a read beyond its body.
            for (uint32_t i = 0; i + 2 < length; i += 3)
                picture.palette.push_back({body[i], body[i + 1], body[i + 2]});
        } else if (type == "pHYs") {
            EXPECT_EQ(length, 9u);
            EXPECT_FALSE(picture.has_phys) << "one pHYs chunk";
            // No compressed bytes collected so far stands for no image data seen so far.
            EXPECT_TRUE(compressed.empty()) << "pHYs before the image data";
            picture.has_phys = true;
            picture.per_unit_x = big_endian(body);
            picture.per_unit_y = big_endian(body + 4);
            EXPECT_EQ(body[8], 0) << "the unit unknown";
        } else if (type == "IDAT") {
            // The zlib stream may be cut between IDAT chunks at any byte, so the bodies are joined
            // first and inflated once after the loop.
            compressed.insert(compressed.end(), body, body + length);
        }
        at += 12 + length;
    }
    // The loop also ends when fewer than 12 bytes remain; such a tail leaves at short of the file
    // size and shows up here.
    EXPECT_EQ(at, file.size) << "bytes after the last chunk";
    EXPECT_EQ(order.front(), "IHDR");
    EXPECT_EQ(order.back(), "IEND");

    // Rounds up to whole bytes: 13 pixels at 2 bits are 26 bits, and (26 + 7) / 8 gives 4.
    const std::size_t row_bytes =
        (picture.width * static_cast<std::size_t>(picture.bit_depth) + 7) / 8;
    // Each row has a filter byte in front, and one spare byte is added at the end. For 13 by 3 at
    // 2 bits that is 3 * 5 + 1 = 16, with 15 expected. A stream one byte too long fills the spare
    // byte and fails the size check; a longer one makes uncompress fail.
    std::vector<uint8_t> raw(picture.height * (row_bytes + 1) + 1);
    uLongf raw_size = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &raw_size, compressed.data(), compressed.size()), Z_OK);
    EXPECT_EQ(raw_size, raw.size() - 1) << "inflated size";
    // Without the full rows the loop below would read bytes that were never inflated, and a bit
    // depth of 0 would divide by zero.
    if (raw_size != raw.size() - 1 || picture.bit_depth == 0) return picture;

    const int per_byte = 8 / picture.bit_depth;
    const unsigned mask = (1u << picture.bit_depth) - 1;
    for (uint32_t y = 0; y < picture.height; ++y) {
        const uint8_t* row = raw.data() + y * (row_bytes + 1);
        EXPECT_EQ(row[0], 0) << "filter of row " << y;
        std::vector<uint8_t> pixels;
        for (uint32_t x = 0; x < picture.width; ++x) {
            // The leftmost pixel sits in the highest bits. At 2 bits, x = 5 is the second pixel of
            // its byte: the shift is 8 - 2 * 2 = 4, and the byte is row[2], because row[0] is the
            // filter.
            const int shift = 8 - picture.bit_depth * (1 + static_cast<int>(x) % per_byte);
            pixels.push_back(static_cast<uint8_t>((row[1 + x / per_byte] >> shift) & mask));
        }
        // 13 pixels at 2 bits leave 26 % 8 = 2 used bits in the last byte, so its low 6 bits must
        // be 0. A result of 0 means the byte is full of pixels and has no padding to check.
        const uint32_t used_bits = picture.width * static_cast<uint32_t>(picture.bit_depth) % 8;
        if (used_bits != 0) {
            EXPECT_EQ(row[row_bytes] & ((1u << (8 - used_bits)) - 1), 0u) << "padding of row " << y;
        }
        picture.index.push_back(pixels);
    }
    return picture;
}

enum class pattern { noise, blank, drawing, stripes };

// Pictures of palette indices: random pixels (nothing to compress), all
// background, a line drawing (frame, diagonal, horizontal runs, scattered
// dots), vertical stripes (each row repeats the one above).
std::vector<std::vector<uint8_t>> make_picture(int width, int height, int colors, pattern kind) {
    // The seed depends on the size alone, so a failing case gives the same generator sequence when
    // it is run again.
    std::mt19937 random(static_cast<unsigned>(width * 1000 + height));
    std::uniform_int_distribution<int> any(0, colors - 1);
    std::vector<std::vector<uint8_t>> rows(
        static_cast<std::size_t>(height), std::vector<uint8_t>(static_cast<std::size_t>(width), 0));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t& p = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            switch (kind) {
            case pattern::noise:
                p = static_cast<uint8_t>(any(random));
                break;
            case pattern::blank:
                break;
            case pattern::drawing:
                // random() is reached only for points on none of the lines, about one in 97 of
                // which becomes a dot. With four colours the drawn value alternates between 3 and
                // 2 by the parity of x + y; with two colours it is always 1, so nothing drawn
                // vanishes into the background.
                if (x == 0 || y == 0 || x == width - 1 || y == height - 1 || x == y ||
                    y == height / 2 || random() % 97 == 0)
                    p = static_cast<uint8_t>(colors - 1 - (x + y) % 2 * (colors > 2 ? 1 : 0));
                break;
            case pattern::stripes:
                // Stripes are three pixels wide: with 4 colours x = 0 to 2 gives 0, x = 9 to 11
                // gives 3, and x = 12 starts again at 0.
                p = static_cast<uint8_t>(x / 3 % colors);
                break;
            }
        }
    }
    return rows;
}

// colors may be fewer than the bit depth can hold, as in one_row with 3 colours at 2 bits. When
// compresses is false the file size is simply not checked.
struct encode_case {
    const char* name;
    int width, height, bit_depth, colors;
    pattern kind;
    bool one_index_a_byte;
    bool compresses;  // the file is less than a third of its rows
};

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores. large_noise has 300 rows of 251 bytes, 75300 in all, which is what takes it past
// one stored block.
const encode_case encode_cases[] = {
    {"screen_640_drawing", 640, 200, 1, 2, pattern::drawing, false, true},
    {"screen_320_drawing", 320, 200, 2, 4, pattern::drawing, false, true},
    {"screen_640_blank", 640, 200, 1, 2, pattern::blank, false, true},
    {"screen_320_stripes", 320, 200, 2, 4, pattern::stripes, true, true},
    {"screen_320_noise", 320, 200, 2, 4, pattern::noise, false, false},
    {"odd_width_noise", 13, 3, 2, 4, pattern::noise, true, false},
    {"odd_width_drawing", 77, 9, 1, 2, pattern::drawing, true, false},
    {"one_pixel", 1, 1, 1, 2, pattern::noise, true, false},
    {"one_row", 1000, 1, 2, 3, pattern::stripes, true, false},
    {"one_column", 1, 300, 2, 4, pattern::drawing, true, false},
    // More than one stored block of 65535 bytes.
    {"large_noise", 1000, 300, 2, 4, pattern::noise, true, false},
    {"large_drawing", 1000, 300, 2, 4, pattern::drawing, true, true},
};

class png_writer_encode : public ::testing::TestWithParam<encode_case> {};

TEST_P(png_writer_encode, decodes_to_the_same_pixels) {
    const encode_case& c = GetParam();
    const auto pixels = make_picture(c.width, c.height, c.colors, c.kind);
    // The rows packed by hand, or one index a byte packed by pack_indices.
    const int per_byte = 8 / c.bit_depth;
    const std::size_t row_bytes =
        (static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.bit_depth) + 7) / 8;
    // The rows must start as zeros: pixels are ORed in, and the untouched low bits of the last
    // byte are the padding that read_png requires to be 0.
    std::vector<std::vector<uint8_t>> packed(pixels.size(), std::vector<uint8_t>(row_bytes, 0));
    std::vector<const uint8_t*> rows;
    std::vector<uint8_t> index;
    for (std::size_t y = 0; y < pixels.size(); ++y) {
        // Uses the same shift as the reader: at 2 bits, x = 5 with value 3 adds 3 << 4 = 0x30 to
        // byte 1.
        for (std::size_t x = 0; x < pixels[y].size(); ++x)
            packed[y][x / static_cast<std::size_t>(per_byte)] |= static_cast<uint8_t>(
                pixels[y][x] << (8 - c.bit_depth * (1 + static_cast<int>(x) % per_byte)));
        rows.push_back(packed[y].data());
        index.insert(index.end(), pixels[y].begin(), pixels[y].end());
    }
    const platform::packed_rows by_bytes =
        platform::pack_indices(index, c.width, c.height, c.bit_depth);
    // Only the pointers are copied, so by_bytes stays in scope until the picture has been encoded.
    if (c.one_index_a_byte) rows = by_bytes.rows;
    const std::array<platform::rgb, 4> palette{
        {{0, 0, 0}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0xFF}}};

    platform::png_bytes file;
    const platform::png_picture image{
        c.width, c.height, c.bit_depth,
        std::span<const platform::rgb>(palette.data(), static_cast<std::size_t>(c.colors)),
        rows.data()};
    ASSERT_TRUE(platform::encode_indexed_png(image, file));
    const decoded picture = read_png(file);
    EXPECT_EQ(picture.width, static_cast<uint32_t>(c.width));
    EXPECT_EQ(picture.height, static_cast<uint32_t>(c.height));
    EXPECT_EQ(picture.bit_depth, c.bit_depth);
    // Has to be an ASSERT_, since the loop indexes the four-entry palette by the size that was
    // read back.
    ASSERT_EQ(picture.palette.size(), static_cast<std::size_t>(c.colors));
    for (std::size_t i = 0; i < picture.palette.size(); ++i) {
        EXPECT_EQ(picture.palette[i].r, palette[i].r);
        EXPECT_EQ(picture.palette[i].g, palette[i].g);
        EXPECT_EQ(picture.palette[i].b, palette[i].b);
    }
    EXPECT_EQ(picture.index, pixels);
    // Counts the filter bytes too: 640 by 200 at 1 bit is 200 * 81 = 16200 bytes, so the file must
    // stay below 5400.
    const std::size_t raw_size = static_cast<std::size_t>(c.height) * (row_bytes + 1);
    if (c.compresses) {
        EXPECT_LT(file.size, raw_size / 3);
    }
}

INSTANTIATE_TEST_SUITE_P(all, png_writer_encode, ::testing::ValuesIn(encode_cases),
                         [](const ::testing::TestParamInfo<encode_case>& info) {
                             return info.param.name;
                         });

// Indices beyond the bit depth keep to their own pixel: only their low bits
// are taken, and the neighbours are untouched.
TEST(png_writer, packing_one_index_a_byte_takes_only_the_indexs_bits) {
    // At one bit these become 1, 0, 0, 1, 1. 0xFE tells taking the low bit from testing for
    // nonzero, and 0x81 has a high bit that must not spill into a neighbour.
    const uint8_t row[5] = {0xFF, 0x00, 0xFE, 0x01, 0x81};
    const platform::packed_rows packed = platform::pack_indices(row, 5, 1, 1);
    ASSERT_EQ(packed.rows.size(), 1u);
    const std::array<platform::rgb, 2> palette{};
    platform::png_bytes file;
    ASSERT_TRUE(platform::encode_indexed_png({5, 1, 1, palette, packed.rows.data()}, file));
    const decoded picture = read_png(file);
    ASSERT_EQ(picture.index.size(), 1u);
    EXPECT_EQ(picture.index[0], (std::vector<uint8_t>{1, 0, 0, 1, 1}));
    EXPECT_TRUE(platform::pack_indices(row, 5, 2, 1).rows.empty()) << "fewer indices than pixels";
}

// The pixel's shape goes into a pHYs chunk of its own; square pixels need
// none. Numbers PNG cannot hold, or a shape with one side 0, are refused.
TEST(png_writer, pixel_shape_as_a_phys_chunk) {
    const uint8_t row[1] = {0x80};
    const uint8_t* rows[1] = {row};
    const std::array<platform::rgb, 2> palette{};
    struct shape_case {
        uint32_t x, y;
        bool accepted;
    };
    // 0:0 means no shape was given and is accepted without a chunk. 0x7FFFFFFF is the largest
    // value of a PNG four-byte integer, so 0x80000000 is the first one refused.
    const shape_case cases[] = {
        {0, 0, true},  {2, 1, true},  {1, 2, true},           {0x7FFFFFFF, 3, true},
        {0, 1, false}, {1, 0, false}, {0x80000000, 1, false}, {1, 0xFFFFFFFF, false},
    };
    for (const auto& c : cases) {
        platform::png_picture image{1, 1, 1, palette, rows};
        image.pixels_per_unit_x = c.x;
        image.pixels_per_unit_y = c.y;
        platform::png_bytes file;
        EXPECT_EQ(platform::encode_indexed_png(image, file), c.accepted) << c.x << ":" << c.y;
        if (!c.accepted) continue;
        const decoded picture = read_png(file);
        EXPECT_EQ(picture.has_phys, c.x != 0) << c.x << ":" << c.y;
        // Without a chunk the decoded values keep their default 0, so this also holds for the 0:0
        // case.
        EXPECT_EQ(picture.per_unit_x, c.x);
        EXPECT_EQ(picture.per_unit_y, c.y);
        EXPECT_EQ(picture.index, (std::vector<std::vector<uint8_t>>{{1}}));
    }
}

// A row handed over twice (a picture shown twice as tall) costs the encoder
// a match one row up, a few bytes, not a second row's worth.
TEST(png_writer, a_row_given_twice_costs_a_few_bytes) {
    for (const auto& [bit_depth, colors] : {std::pair{1, 2}, std::pair{2, 4}}) {
        const int width = 640;
        const auto pixels = make_picture(width, 200, colors, pattern::drawing);
        std::vector<uint8_t> index;
        for (const auto& row : pixels) index.insert(index.end(), row.begin(), row.end());
        const platform::packed_rows packed = platform::pack_indices(index, width, 200, bit_depth);
        std::vector<const uint8_t*> twice;
        // Repeats each row's pointer, not its bytes, so 200 packed rows serve as 400.
        for (const uint8_t* row : packed.rows) twice.insert(twice.end(), {row, row});
        const std::array<platform::rgb, 4> palette{};
        const auto colours = std::span<const platform::rgb>(palette.data(), colors);
        platform::png_bytes once_file, twice_file;
        ASSERT_TRUE(platform::encode_indexed_png(
            {width, 200, bit_depth, colours, packed.rows.data()}, once_file));
        ASSERT_TRUE(platform::encode_indexed_png({width, 400, bit_depth, colours, twice.data()},
                                                 twice_file));
        // Allows 4 bytes for each of the 200 repeated rows, 800 in all, where a row with its
        // filter byte takes 81 bytes at 1 bit and 161 at 2 bits.
        EXPECT_LE(twice_file.size, once_file.size + 200 * 4) << bit_depth << " bits";
        const decoded picture = read_png(twice_file);
        ASSERT_EQ(picture.index.size(), 400u);
        for (std::size_t y = 0; y < 400; ++y) EXPECT_EQ(picture.index[y], pixels[y / 2]) << y;
    }
}

TEST(png_writer, rows_of_one_index_a_byte_or_packed_give_the_same_picture) {
    // A 13 by 3 picture at 2 bits a pixel: the width is not a whole number
    // of bytes, so the last byte of a packed row is part padding.
    const uint8_t indices[3][13] = {
        {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2, 3},
        {3, 3, 3, 3, 0, 0, 0, 0, 1, 2, 3, 0, 1},
        {2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2},
    };
    uint8_t packed[3][4] = {};
    // The first four pixels of row 0, 0 1 2 3, become 00 01 10 11, or 0x1B. The thirteenth, a 3,
    // becomes 0xC0 in the fourth byte, with six padding bits.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 13; ++x)
            packed[y][x / 4] |= static_cast<uint8_t>(indices[y][x] << (6 - 2 * (x % 4)));
    const std::array<platform::rgb, 4> palette{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}};
    const uint8_t* hand_packed[3] = {packed[0], packed[1], packed[2]};
    const platform::packed_rows by_bytes =
        platform::pack_indices({&indices[0][0], sizeof indices}, 13, 3, 2);
    std::string folder = scratch_folder();
    for (bool one_index_a_byte : {true, false}) {
        platform::png_bytes file;
        ASSERT_TRUE(platform::encode_indexed_png(
            {13, 3, 2, palette, one_index_a_byte ? by_bytes.rows.data() : hand_packed}, file));
        std::string path = folder + (one_index_a_byte ? "/bytes.png" : "/packed.png");
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(file.data.get(), 1, file.size, f);
        // Closing writes out what is still buffered, so it must come before the file is read back
        // by path.
        std::fclose(f);
        support::png_picture picture = support::read_png(path);
        ASSERT_TRUE(picture.ok);
        EXPECT_EQ(picture.width, 13);
        EXPECT_EQ(picture.height, 3);
        EXPECT_EQ(picture.bit_depth, 2);
        ASSERT_EQ(picture.palette.size(), 4u);
        EXPECT_EQ(picture.palette[3].r, 10);
        EXPECT_EQ(picture.palette[3].b, 12);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 13; ++x)
                EXPECT_EQ(picture.at(x, y), indices[y][x])
                    << (one_index_a_byte ? "bytes " : "packed ") << x << "," << y;
    }
    platform::png_bytes none;
    // A width of 0 and a depth of 3, which PNG does not have, are refused although the row
    // pointers are valid.
    EXPECT_FALSE(platform::encode_indexed_png({0, 3, 2, palette, hand_packed}, none));
    EXPECT_FALSE(platform::encode_indexed_png({13, 3, 3, palette, hand_packed}, none));
    EXPECT_FALSE(platform::encode_indexed_png({13, 3, 1, palette, hand_packed}, none))
        << "four colours at one bit a pixel";
    EXPECT_FALSE(platform::encode_indexed_png({13, 3, 2, {}, hand_packed}, none)) << "no colours";
}

}  // namespace
