// Indexed-colour PNG encoding into memory, done here in full.
//
// The pictures are line drawings of 1 or 2 bits a pixel and a few hundred
// pixels a side. For them a small encoder does in a fraction of the time
// what a general library does, and kurvo then loads no PNG library at all.
//
// The file is the signature, IHDR, PLTE, pHYs when the pixels are not
// square, one IDAT and IEND. Rows are not filtered (filter byte 0). The zlib
// stream holds one deflate block with the fixed Huffman codes, whose matches
// repeat either the byte before (runs of one colour, above all the
// background) or the byte one row up (vertical lines, rows alike): what a
// line drawing has to offer. Where that comes out larger than the rows
// themselves (noise), the rows are stored.
#include "platform/png_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace platform {

namespace {

// ---------------------------------------------------------------- checksums

constexpr std::array<uint32_t, 256> make_crc_table() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> crc_table = make_crc_table();
static_assert(crc_table[1] == 0x77073096u && crc_table[255] == 0x2D02EF8Du);

// The CRC-32 of PNG's chunks (and of zlib, gzip, ...).
uint32_t crc32(const uint8_t* data, std::size_t size) {
    uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = crc_table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}

// zlib's Adler-32. 5552 bytes is the most that can be summed before the
// 32-bit sums must be reduced.
uint32_t adler32(const uint8_t* data, std::size_t size) {
    constexpr uint32_t modulus = 65521;
    uint32_t a = 1, b = 0;
    while (size > 0) {
        const std::size_t n = std::min<std::size_t>(size, 5552);
        size -= n;
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            a += data[i];
            b += a;
            a += data[i + 1];
            b += a;
            a += data[i + 2];
            b += a;
            a += data[i + 3];
            b += a;
        }
        for (; i < n; ++i) {
            a += data[i];
            b += a;
        }
        data += n;
        a %= modulus;
        b %= modulus;
    }
    return b << 16 | a;
}

// ------------------------------------------------------------ deflate codes

// A Huffman code as deflate writes it: the bits already reversed, since the
// stream is filled from the lowest bit of each byte up and codes are read
// from their highest bit.
struct bit_code {
    uint32_t bits;
    int length;
};

constexpr uint32_t reversed(uint32_t value, int length) {
    uint32_t r = 0;
    for (int i = 0; i < length; ++i) r = r << 1 | ((value >> i) & 1);
    return r;
}

// The fixed literal/length code of deflate: symbols 0-143 take 8 bits from
// 0x30, 144-255 9 bits from 0x190, 256-279 7 bits from 0, 280-287 8 bits
// from 0xC0.
constexpr std::array<bit_code, 288> make_fixed_codes() {
    std::array<bit_code, 288> codes{};
    for (uint32_t s = 0; s < 288; ++s) {
        uint32_t value = 0;
        int length = 0;
        if (s < 144) {
            value = 0x30 + s;
            length = 8;
        } else if (s < 256) {
            value = 0x190 + (s - 144);
            length = 9;
        } else if (s < 280) {
            value = s - 256;
            length = 7;
        } else {
            value = 0xC0 + (s - 280);
            length = 8;
        }
        codes[s] = {reversed(value, length), length};
    }
    return codes;
}
constexpr std::array<bit_code, 288> fixed_codes = make_fixed_codes();
static_assert(fixed_codes[0].bits == reversed(0x30, 8) && fixed_codes[256].length == 7);

constexpr int shortest_match = 3;
constexpr int longest_match = 258;
constexpr std::size_t largest_distance = 32768;

// Lengths 3..258 and distances 1..32768: the base of each code and its
// number of extra bits.
constexpr uint16_t length_base[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t length_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t distance_base[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t distance_extra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// A length or distance written whole: its code and extra bits as one run
// of bits, at most 8 + 5 and 5 + 13.
constexpr bit_code with_extra(bit_code code, uint32_t extra, int extra_length) {
    return {code.bits | extra << code.length, code.length + extra_length};
}

constexpr std::array<bit_code, longest_match + 1> make_length_codes() {
    std::array<bit_code, longest_match + 1> codes{};
    for (int length = shortest_match; length <= longest_match; ++length) {
        int i = 28;
        while (length_base[i] > length) --i;
        codes[static_cast<std::size_t>(length)] =
            with_extra(fixed_codes[static_cast<std::size_t>(257 + i)],
                       static_cast<uint32_t>(length - length_base[i]), length_extra[i]);
    }
    return codes;
}
constexpr std::array<bit_code, longest_match + 1> length_codes = make_length_codes();
static_assert(length_codes[258].bits == fixed_codes[285].bits && length_codes[258].length == 8);
static_assert(length_codes[10].length == 7 && length_codes[11].length == 8);

// The fixed distance code: five bits holding the code number.
bit_code distance_code(std::size_t distance) {
    int i = 29;
    while (distance_base[i] > distance) --i;
    return with_extra({reversed(static_cast<uint32_t>(i), 5), 5},
                      static_cast<uint32_t>(distance - distance_base[i]), distance_extra[i]);
}

// Bits into bytes, lowest bit first.
struct bit_writer {
    uint8_t* out;
    std::size_t size = 0;
    uint64_t pending = 0;
    int count = 0;

    void put(bit_code code) {
        pending |= uint64_t{code.bits} << count;
        count += code.length;
        while (count >= 8) {
            out[size++] = static_cast<uint8_t>(pending);
            pending >>= 8;
            count -= 8;
        }
    }
    void finish() {
        if (count > 0) out[size++] = static_cast<uint8_t>(pending);
        pending = 0;
        count = 0;
    }
};

// How many bytes from position i on repeat those `distance` bytes before
// them, up to the longest match. Both sides are read from the data, so a
// match may overlap itself, and eight bytes are compared at a time: the
// first that differs is the lowest (on a big-endian machine the highest)
// nonzero byte of the two words' difference.
int repeat_length(const uint8_t* data, std::size_t size, std::size_t i, std::size_t distance) {
    const std::size_t most = std::min<std::size_t>(longest_match, size - i);
    const uint8_t* here = data + i;
    const uint8_t* there = here - distance;
    std::size_t n = 0;
    for (; n + 8 <= most; n += 8) {
        uint64_t a = 0, b = 0;
        std::memcpy(&a, here + n, 8);
        std::memcpy(&b, there + n, 8);
        if (const uint64_t difference = a ^ b; difference != 0) {
            const int same_bits = std::endian::native == std::endian::little
                                      ? std::countr_zero(difference)
                                      : std::countl_zero(difference);
            return static_cast<int>(n) + same_bits / 8;
        }
    }
    while (n < most && here[n] == there[n]) ++n;
    return static_cast<int>(n);
}

// One final block with the fixed codes. Its size in bytes; at most
// 9 bits a byte of data, and 10 bits for the block's header and end.
std::size_t deflate_fixed(const uint8_t* data, std::size_t size, std::size_t row_distance,
                          uint8_t* out) {
    bit_writer w{out};
    w.put({0b011, 3});  // the final block, fixed codes
    const bit_code one_back = distance_code(1);
    const bool rows_match = row_distance > 1 && row_distance <= largest_distance;
    const bit_code one_row_up = rows_match ? distance_code(row_distance) : one_back;
    std::size_t i = 0;
    while (i < size) {
        int length = i >= 1 ? repeat_length(data, size, i, 1) : 0;
        bit_code distance = one_back;
        if (rows_match && length < longest_match && i >= row_distance) {
            const int up = repeat_length(data, size, i, row_distance);
            if (up > length) {
                length = up;
                distance = one_row_up;
            }
        }
        if (length >= shortest_match) {
            w.put(length_codes[static_cast<std::size_t>(length)]);
            w.put(distance);
            i += static_cast<std::size_t>(length);
        } else {
            w.put(fixed_codes[data[i]]);
            ++i;
        }
    }
    w.put(fixed_codes[256]);  // end of block
    w.finish();
    return w.size;
}

constexpr std::size_t largest_stored_block = 65535;

std::size_t stored_size(std::size_t size) {
    const std::size_t blocks =
        size == 0 ? 1 : (size + largest_stored_block - 1) / largest_stored_block;
    return size + 5 * blocks;
}

// Blocks of the data as they are, each with its length and the length's
// complement.
std::size_t deflate_stored(const uint8_t* data, std::size_t size, uint8_t* out) {
    std::size_t at = 0;
    do {
        const std::size_t n = std::min(size, largest_stored_block);
        size -= n;
        out[at++] = size == 0 ? 1 : 0;  // final or not, stored, then up to the byte
        out[at++] = static_cast<uint8_t>(n);
        out[at++] = static_cast<uint8_t>(n >> 8);
        out[at++] = static_cast<uint8_t>(~n);
        out[at++] = static_cast<uint8_t>(~n >> 8);
        std::memcpy(out + at, data, n);
        data += n;
        at += n;
    } while (size > 0);
    return at;
}

// ------------------------------------------------------------------ chunks

void put_u32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// A chunk's length and type before its data (already at p + 8), and its
// CRC of type and data after. Returns the chunk's whole size.
std::size_t close_chunk(uint8_t* p, const char (&type)[5], std::size_t data_size) {
    put_u32(p, static_cast<uint32_t>(data_size));
    std::memcpy(p + 4, type, 4);
    put_u32(p + 8 + data_size, crc32(p + 4, data_size + 4));
    return data_size + 12;
}

constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t chunk_overhead = 12;

}  // namespace

packed_rows pack_indices(std::span<const uint8_t> index, int width, int height, int bit_depth) {
    packed_rows packed;
    if (width <= 0 || height <= 0 || (bit_depth != 1 && bit_depth != 2)) return packed;
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    if (index.size() < w * h) return packed;
    const std::size_t row_bytes = (w * static_cast<std::size_t>(bit_depth) + 7) / 8;
    packed.bytes.assign(row_bytes * h, 0);
    const unsigned index_mask = (1u << bit_depth) - 1;
    const std::size_t per_byte = static_cast<std::size_t>(8 / bit_depth);
    for (std::size_t y = 0; y < h; ++y) {
        uint8_t* to = packed.bytes.data() + y * row_bytes;
        const uint8_t* from = index.data() + y * w;
        for (std::size_t x = 0; x < w; ++x) {
            const int shift = 8 - bit_depth * (1 + static_cast<int>(x % per_byte));
            to[x / per_byte] |= static_cast<uint8_t>((from[x] & index_mask) << shift);
        }
    }
    packed.rows.resize(h);
    for (std::size_t y = 0; y < h; ++y) packed.rows[y] = packed.bytes.data() + y * row_bytes;
    return packed;
}

bool encode_indexed_png(const png_picture& picture, png_bytes& out) {
    out = {};
    const int width = picture.width;
    const int height = picture.height;
    const int bit_depth = picture.bit_depth;
    const auto colors = picture.palette.size();
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return false;
    if ((bit_depth != 1 && bit_depth != 2) || colors < 1 || colors > (1u << bit_depth))
        return false;
    if (picture.rows == nullptr) return false;
    constexpr uint32_t largest_phys = 0x7FFFFFFFu;
    const bool shaped = picture.pixels_per_unit_x != 0 || picture.pixels_per_unit_y != 0;
    if (shaped &&
        (picture.pixels_per_unit_x == 0 || picture.pixels_per_unit_y == 0 ||
         picture.pixels_per_unit_x > largest_phys || picture.pixels_per_unit_y > largest_phys))
        return false;

    // The rows as PNG's decoder will find them: a filter byte 0, then the
    // packed pixels.
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    const std::size_t row_bytes = (w * static_cast<std::size_t>(bit_depth) + 7) / 8;
    const std::size_t line = row_bytes + 1;
    const std::size_t raw_size = h * line;
    std::unique_ptr<uint8_t[]> raw(new uint8_t[raw_size]);
    for (std::size_t y = 0; y < h; ++y) {
        uint8_t* to = raw.get() + y * line;
        to[0] = 0;
        std::memcpy(to + 1, picture.rows[y], row_bytes);
    }

    const std::size_t palette_size = 3 * colors;
    const std::size_t fixed_bound = raw_size + raw_size / 8 + 3;
    const std::size_t deflate_room = std::max(fixed_bound, stored_size(raw_size));
    const std::size_t capacity = sizeof signature + (chunk_overhead + 13) +
                                 (chunk_overhead + palette_size) + (chunk_overhead + 9) +
                                 (chunk_overhead + 2 + deflate_room + 4) + chunk_overhead;
    out.data.reset(new uint8_t[capacity]);
    uint8_t* p = out.data.get();
    std::size_t at = 0;

    std::memcpy(p, signature, sizeof signature);
    at += sizeof signature;

    uint8_t* header = p + at + 8;
    put_u32(header, static_cast<uint32_t>(width));
    put_u32(header + 4, static_cast<uint32_t>(height));
    header[8] = static_cast<uint8_t>(bit_depth);
    header[9] = 3;   // indexed colour
    header[10] = 0;  // deflate
    header[11] = 0;  // the one filter method
    header[12] = 0;  // not interlaced
    at += close_chunk(p + at, "IHDR", 13);

    uint8_t* entries = p + at + 8;
    for (std::size_t i = 0; i < colors; ++i) {
        entries[3 * i] = picture.palette[i].r;
        entries[3 * i + 1] = picture.palette[i].g;
        entries[3 * i + 2] = picture.palette[i].b;
    }
    at += close_chunk(p + at, "PLTE", palette_size);

    if (shaped) {
        uint8_t* shape = p + at + 8;
        put_u32(shape, picture.pixels_per_unit_x);
        put_u32(shape + 4, picture.pixels_per_unit_y);
        shape[8] = 0;  // the unit is unknown: the numbers give the aspect only
        at += close_chunk(p + at, "pHYs", 9);
    }

    // The zlib stream: deflate with a 32 KB window, no preset dictionary,
    // header check bits making 0x7801 a multiple of 31; the data; the
    // Adler-32 of the rows.
    uint8_t* stream = p + at + 8;
    stream[0] = 0x78;
    stream[1] = 0x01;
    std::size_t deflated = deflate_fixed(raw.get(), raw_size, line, stream + 2);
    if (deflated > stored_size(raw_size))
        deflated = deflate_stored(raw.get(), raw_size, stream + 2);
    put_u32(stream + 2 + deflated, adler32(raw.get(), raw_size));
    at += close_chunk(p + at, "IDAT", 2 + deflated + 4);

    at += close_chunk(p + at, "IEND", 0);
    out.size = at;
    return true;
}

}  // namespace platform
