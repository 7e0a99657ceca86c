// The snapshot's picture: video memory widened and heightened to display
// proportions (or left as it is), in the screen's or the print colours.
//
// The snapshot reads video memory itself rather than the decoded screen
// (current_screen), and that is what keeps it fast: video memory already
// holds every pixel as its palette index packed as an indexed PNG packs it
// (the mode's facts in modes.h: pixels_per_byte() pixels a byte, the
// leftmost in the highest bits), so a row goes to the encoder as it
// stands, where the decoded screen's one byte a pixel would have to be
// packed again, pixel by pixel. A row shown taller is the same row handed
// to the encoder again, which the encoder's match one row up turns into a
// few bytes. A row shown wider is widened once, each byte of video memory
// becoming `across` bytes through one look-up in a table made for the
// form: no work for each pixel.
#include "platform/snapshot.h"

#include <cstring>
#include <memory>
#include <numeric>
#include <span>
#include <vector>

#include "platform/modes.h"
#include "platform/pc.h"

namespace platform {

namespace {

// Each byte of a row, bit_depth bits a pixel, with every pixel repeated
// across times: across bytes (at most 16, the 2-bit modes at scale 8).
constexpr int widest = 2 * largest_snapshot_scale;
using widened_byte = std::array<uint8_t, widest>;

using widening_table = std::array<widened_byte, 256>;

// Pixel j of the widened bytes is pixel j / across of the byte, both packed
// as the mode packs them (and PNG).
constexpr widening_table make_widening_table(const mode_facts& mode, int across) {
    widening_table table{};
    const int bit_depth = mode.bits_per_pixel;
    const unsigned mask = (1u << bit_depth) - 1;
    for (unsigned byte = 0; byte < 256; ++byte) {
        widened_byte& out = table[byte];
        for (int j = 0; j < mode.pixels_per_byte() * across; ++j) {
            const unsigned pixel = (byte >> mode.pixel_shift(j / across)) & mask;
            out[static_cast<std::size_t>(j / mode.pixels_per_byte())] |=
                static_cast<uint8_t>(pixel << mode.pixel_shift(j));
        }
    }
    return table;
}

// The default form of the 320-pixel modes, every pixel twice as wide, is
// made when kurvo is built; the other forms when they are asked for.
constexpr const mode_facts& two_bit_mode = facts_of(4);
static_assert(two_bit_mode.bits_per_pixel == 2 && two_bit_mode.shown_across == 2);
constexpr widening_table two_bits_doubled = make_widening_table(two_bit_mode, 2);
static_assert(two_bits_doubled[0xE4][0] == 0xFA && two_bits_doubled[0xE4][1] == 0x50 &&
              two_bits_doubled[0xE4][2] == 0);

}  // namespace

std::array<rgb, 4> snapshot_colors(int16_t mode, snapshot_palette palette, int* colors) {
    const mode_facts& facts = facts_of(mode);
    if (colors != nullptr) *colors = facts.colors;
    return palette == snapshot_palette::print ? facts.print_palette : facts.palette;
}

bool encode_snapshot(const uint8_t* frame, int16_t mode_number, snapshot_form form,
                     png_bytes& out) {
    out = {};
    const mode_facts& mode = facts_of(mode_number);
    if (!mode.graphics || frame == nullptr) return false;
    const std::array<rgb, 4> palette = snapshot_colors(mode_number, form.palette, nullptr);
    const bool device = form.scale == device_pixels;
    if (!device && (form.scale < 1 || form.scale > largest_snapshot_scale)) return false;

    // In display proportions a device pixel is the mode's shown_across by
    // shown_down pixels of the screen shown at 640x400, times the scale.
    const int device_rows = mode.height;
    const int shown_width = mode.shown_across;
    const int shown_height = mode.shown_down;
    const int across = device ? 1 : shown_width * form.scale;
    const int down = device ? 1 : shown_height * form.scale;
    const int bit_depth = mode.bits_per_pixel;

    png_picture picture{
        mode.width * across, device_rows * down, bit_depth,
        std::span<const rgb>(palette.data(), static_cast<std::size_t>(mode.colors))};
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
        if (bit_depth != two_bit_mode.bits_per_pixel || across != 2) {
            made = std::make_unique<widening_table>(make_widening_table(mode, across));
            table = made.get();
        }
        const auto step = static_cast<std::size_t>(across);
        const int frame_row_bytes = mode.row_bytes();
        const std::size_t row_bytes = static_cast<std::size_t>(frame_row_bytes) * step;
        widened.resize(static_cast<std::size_t>(device_rows) * row_bytes + widest);
        for (int y = 0; y < device_rows; ++y) {
            const uint8_t* from = frame + row_offset(y);
            uint8_t* to = widened.data() + static_cast<std::size_t>(y) * row_bytes;
            for (int b = 0; b < frame_row_bytes; ++b, to += step)
                std::memcpy(to, (*table)[from[b]].data(), widest);
        }
        for (std::size_t y = 0; y < rows.size(); ++y)
            rows[y] = widened.data() + y / static_cast<std::size_t>(down) * row_bytes;
    }
    picture.rows = rows.data();
    return encode_indexed_png(picture, out);
}

}  // namespace platform
