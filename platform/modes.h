// The video modes of the colour graphics adapter, one row each: the one
// place that says how large a mode's screen is, how its video memory packs
// the pixels, which colours it shows and how much text a row holds. The
// teletype, the screen decoder, the snapshot, the views and the tests read
// a mode's facts here; a mode added is a row added.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

struct rgb {
    uint8_t r, g, b;
};

// One mode. Video memory holds row y of a graphics screen at row_offset(y)
// (pc.h), row_bytes() bytes of it; each byte holds pixels_per_byte() pixels
// of bits_per_pixel bits, the leftmost in the highest bits (bits 7-6 at two
// bits a pixel, bit 7 at one), each pixel its palette index. That is how an
// indexed PNG file packs its pixels too. Text stands in cells of 8x8
// pixels, 25 rows of text_columns cells in every mode.
struct mode_facts {
    int16_t number;
    bool graphics;       // false: the text mode, which has no pixels
    int width;           // pixels across: 320 or 640 (0 in text mode)
    int height;          // pixel rows: 200 (0 in text mode)
    int bits_per_pixel;  // 2 or 1 (0 in text mode)
    int colors;          // palette entries shown: 1 << bits_per_pixel (0 in text mode)
    int text_columns;    // 40 or 80
    // How the monitor shows one device pixel: so many pixels across and
    // down of the screen shown at 640x400.
    int shown_across;
    int shown_down;
    // The adapter's colours.
    std::array<rgb, 4> palette;
    // The snapshot's colours for white paper (KURVO_SNAPSHOT_PALETTE=print):
    // the background white, the text and frame (the highest colour) black,
    // each light colour of the curves the dark colour of its hue (darkcyan,
    // darkmagenta, darkred of the web's and X11's colour names), at least 4
    // to 1 against white and plainly not black.
    std::array<rgb, 4> print_palette;

    constexpr int pixels_per_byte() const { return graphics ? 8 / bits_per_pixel : 0; }
    constexpr int row_bytes() const { return graphics ? width / pixels_per_byte() : 0; }
    constexpr int highest_color() const { return colors - 1; }
    // In a graphics mode: the right shift that brings pixel x of a row to
    // the low bits of its byte, the leftmost pixel of a byte standing in
    // its highest bits.
    constexpr int pixel_shift(int x) const {
        return 8 - bits_per_pixel * (x % pixels_per_byte() + 1);
    }
};

// The colours of the palettes: index i is the pixel value i; entries a
// mode does not show are black.
namespace palettes {
constexpr rgb black{0x00, 0x00, 0x00};
constexpr rgb light_cyan{0x55, 0xFF, 0xFF};
constexpr rgb light_magenta{0xFF, 0x55, 0xFF};
constexpr rgb light_red{0xFF, 0x55, 0x55};
constexpr rgb white{0xFF, 0xFF, 0xFF};
constexpr rgb dark_cyan{0x00, 0x8B, 0x8B};
constexpr rgb dark_magenta{0x8B, 0x00, 0x8B};
constexpr rgb dark_red{0x8B, 0x00, 0x00};

using four = std::array<rgb, 4>;
constexpr four none{black, black, black, black};
constexpr four mode_4{black, light_cyan, light_magenta, white};
constexpr four mode_5{black, light_cyan, light_red, white};
constexpr four mode_6{black, white, black, black};
constexpr four mode_4_print{white, dark_cyan, dark_magenta, black};
constexpr four mode_5_print{white, dark_cyan, dark_red, black};
constexpr four mode_6_print{white, black, black, black};
}  // namespace palettes

// clang-format off
constexpr mode_facts video_modes[] = {
//   mode graphics width height bits colours columns shown  palette          print palette
    {3,  false,   0,    0,     0,   0,      80,     0, 0, palettes::none,   palettes::none},
    {4,  true,    320,  200,   2,   4,      40,     2, 2, palettes::mode_4, palettes::mode_4_print},
    {5,  true,    320,  200,   2,   4,      40,     2, 2, palettes::mode_5, palettes::mode_5_print},
    {6,  true,    640,  200,   1,   2,      80,     1, 2, palettes::mode_6, palettes::mode_6_print},
};
// clang-format on

// The facts of a mode; any number without a row is the text mode, as the
// BIOS video service takes it (set_video_mode in pc.h).
constexpr const mode_facts& facts_of(int16_t mode) {
    for (const mode_facts& m : video_modes)
        if (m.number == mode) return m;
    return video_modes[0];
}

// The widest text row of any mode.
constexpr int widest_text_columns() {
    int widest = 0;
    for (const mode_facts& m : video_modes)
        if (m.text_columns > widest) widest = m.text_columns;
    return widest;
}

static_assert(!facts_of(3).graphics && facts_of(3).text_columns == 80);
static_assert(facts_of(4).width == 320 && facts_of(5).width == 320 && facts_of(6).width == 640);
static_assert(facts_of(4).colors == 4 && facts_of(6).colors == 2 &&
              facts_of(6).highest_color() == 1);
static_assert(facts_of(7).number == 3 && facts_of(-1).number == 3);
static_assert(facts_of(4).row_bytes() == 80 && facts_of(6).row_bytes() == 80);
static_assert(facts_of(5).pixels_per_byte() == 4 && facts_of(6).pixels_per_byte() == 8);
static_assert(facts_of(4).pixel_shift(0) == 6 && facts_of(4).pixel_shift(3) == 0);
static_assert(facts_of(6).pixel_shift(0) == 7 && facts_of(6).pixel_shift(9) == 6);
static_assert(widest_text_columns() == 80);

// Every graphics mode has its 200 rows in the adapter's two interlaced
// halves of 8192 bytes, 100 rows each, is shown as a screen of 640x400, has
// a colour for every pixel value and 8x8 cells across its whole width.
constexpr bool rows_agree() {
    for (const mode_facts& m : video_modes) {
        if (!m.graphics) continue;
        if (m.height != 200 || m.row_bytes() * (m.height / 2) > 8192) return false;
        if (m.width * m.shown_across != 640 || m.height * m.shown_down != 400) return false;
        if (m.colors != 1 << m.bits_per_pixel || m.text_columns * 8 != m.width) return false;
    }
    return true;
}
static_assert(rows_agree());

}  // namespace platform
