// The snapshot's picture: video memory widened and heightened to display
// proportions (or left as it is), in the screen's or the print colours.
//
// Video memory already holds every pixel as its palette index, packed as
// PNG packs it: four pixels a byte, leftmost in bits 7-6, in modes 4 and 5;
// eight, leftmost in bit 7, in mode 6. A row shown taller is the same row
// handed to the encoder again, which the encoder's match one row up turns
// into a few bytes. A row shown wider is widened once, each byte of video
// memory becoming `across` bytes through one look-up in a table made for
// the form: no work for each pixel.
#include "platform/snapshot.h"

#include <cstring>
#include <memory>
#include <numeric>
#include <span>
#include <vector>

#include "platform/pc.h"

namespace platform {

namespace {

// On white paper the background is white and the text and frame (the
// mode's highest colour) black. The light colours of the curves would fade
// on white, so each becomes the dark colour of its hue (darkcyan,
// darkmagenta, darkred of the web's and X11's colour names): at least 4 to
// 1 against white, and plainly not black.
constexpr rgb paper{0xFF, 0xFF, 0xFF};
constexpr rgb ink{0x00, 0x00, 0x00};
constexpr rgb dark_cyan{0x00, 0x8B, 0x8B};
constexpr rgb dark_magenta{0x8B, 0x00, 0x8B};
constexpr rgb dark_red{0x8B, 0x00, 0x00};

// Each byte of a row, bit_depth bits a pixel, with every pixel repeated
// across times: across bytes (at most 16, the 2-bit modes at scale 8).
constexpr int widest = 2 * largest_snapshot_scale;
using widened_byte = std::array<uint8_t, widest>;

using widening_table = std::array<widened_byte, 256>;

constexpr widening_table make_widening_table(int bit_depth, int across) {
    widening_table table{};
    const int per_byte = 8 / bit_depth;
    const unsigned mask = (1u << bit_depth) - 1;
    for (unsigned byte = 0; byte < 256; ++byte) {
        widened_byte& out = table[byte];
        for (int j = 0; j < per_byte * across; ++j) {
            const int source_shift = 8 - bit_depth * (1 + j / across);
            const unsigned pixel = (byte >> source_shift) & mask;
            const int bit = j * bit_depth;
            out[static_cast<std::size_t>(bit / 8)] |=
                static_cast<uint8_t>(pixel << (8 - bit_depth - bit % 8));
        }
    }
    return table;
}

// The default form of the 320-pixel modes, every pixel twice as wide, is
// made when kurvo is built; the other forms when they are asked for.
constexpr widening_table two_bits_doubled = make_widening_table(2, 2);
static_assert(two_bits_doubled[0xE4][0] == 0xFA && two_bits_doubled[0xE4][1] == 0x50 &&
              two_bits_doubled[0xE4][2] == 0);

}  // namespace

std::array<rgb, 4> snapshot_colors(int16_t mode, snapshot_palette palette, int* colors) {
    int count = 0;
    std::array<rgb, 4> screen = mode_palette(mode, &count);
    if (colors != nullptr) *colors = count;
    if (palette == snapshot_palette::screen || count == 0) return screen;
    if (mode == 4) return {paper, dark_cyan, dark_magenta, ink};
    if (mode == 5) return {paper, dark_cyan, dark_red, ink};
    return {paper, ink, ink, ink};
}

bool encode_snapshot(const uint8_t* frame, int16_t mode, snapshot_form form, png_bytes& out) {
    out = {};
    int colors = 0;
    const std::array<rgb, 4> palette = snapshot_colors(mode, form.palette, &colors);
    if (colors == 0 || frame == nullptr) return false;
    const bool device = form.scale == device_pixels;
    if (!device && (form.scale < 1 || form.scale > largest_snapshot_scale)) return false;

    // A device pixel is 640 / device_width display pixels wide and 2 tall:
    // the screen shown at 640x400.
    constexpr int device_rows = 200;
    const int device_width = mode == 6 ? 640 : 320;
    const int shown_width = 640 / device_width;
    const int shown_height = 2;
    const int across = device ? 1 : shown_width * form.scale;
    const int down = device ? 1 : shown_height * form.scale;
    const int bit_depth = colors == 4 ? 2 : 1;

    png_picture picture{device_width * across, device_rows * down, bit_depth,
                        std::span<const rgb>(palette.data(), static_cast<std::size_t>(colors))};
    if (device) {
        // Pixels per unit are inverse to the pixel's size: a pixel twice as
        // tall as wide has two across for one down.
        const int common = std::gcd(shown_width, shown_height);
        picture.pixels_per_unit_x = static_cast<uint32_t>(shown_height / common);
        picture.pixels_per_unit_y = static_cast<uint32_t>(shown_width / common);
    }

    std::vector<const uint8_t*> rows(static_cast<std::size_t>(picture.height));
    std::vector<uint8_t> widened;
    if (across == 1) {
        for (std::size_t y = 0; y < rows.size(); ++y)
            rows[y] = frame + row_offset(static_cast<int>(y) / down);
    } else {
        // Every table entry is copied whole, widest bytes, and the next one
        // written over its unused end: the rows have widest bytes to spare.
        std::unique_ptr<widening_table> made;
        const widening_table* table = &two_bits_doubled;
        if (bit_depth != 2 || across != 2) {
            made = std::make_unique<widening_table>(make_widening_table(bit_depth, across));
            table = made.get();
        }
        const auto step = static_cast<std::size_t>(across);
        const std::size_t row_bytes = 80 * step;
        widened.resize(device_rows * row_bytes + widest);
        for (int y = 0; y < device_rows; ++y) {
            const uint8_t* from = frame + row_offset(y);
            uint8_t* to = widened.data() + static_cast<std::size_t>(y) * row_bytes;
            for (int b = 0; b < 80; ++b, to += step)
                std::memcpy(to, (*table)[from[b]].data(), widest);
        }
        for (std::size_t y = 0; y < rows.size(); ++y)
            rows[y] = widened.data() + y / static_cast<std::size_t>(down) * row_bytes;
    }
    picture.rows = rows.data();
    return encode_indexed_png(picture, out);
}

}  // namespace platform
