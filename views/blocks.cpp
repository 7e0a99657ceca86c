// The half-block encoder: two picture rows a line of character cells.
#include "views/blocks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "views/terminal_text.h"

namespace views {

using platform::rgb;

// Compares the best cube entry with the best grey and keeps the nearer, the cube on a tie. For
// (100, 100, 100) the cube offers 95s, entry 59 at squared distance 75; the grey is 98, at
// distance 12, so the result is 241.
int xterm256_index(rgb c) {
    // The cube's six levels per channel and the grey ramp 8, 18, ..., 238.
    constexpr int level[6] = {0, 95, 135, 175, 215, 255};
    auto nearest_level = [&](int v) {
        // The strict comparison keeps the lower level on a tie: 115 lies 20 from both 95 and 135
        // and gives 95.
        int best = 0;
        for (int i = 1; i < 6; ++i)
            if (std::abs(level[i] - v) < std::abs(level[best] - v)) best = i;
        return best;
    };
    auto distance = [&](int r, int g, int b) {
        return (r - c.r) * (r - c.r) + (g - c.g) * (g - c.g) + (b - c.b) * (b - c.b);
    };
    const int ri = nearest_level(c.r), gi = nearest_level(c.g), bi = nearest_level(c.b);
    const int cube = 16 + 36 * ri + 6 * gi + bi;
    const int cube_distance = distance(level[ri], level[gi], level[bi]);
    const int mean = (c.r + c.g + c.b) / 3;
    // Adding 5 rounds to the nearest step of 10. The clamp holds near-white to the last grey: a
    // mean of 255 gives 25, cut to 23.
    const int grey = std::clamp((mean - 8 + 5) / 10, 0, 23);
    const int g = 8 + 10 * grey;
    return distance(g, g, g) < cube_distance ? 232 + grey : cube;
}

namespace {

// Appends only the parameters, without the escape or the final m, so that encode_blocks can join
// both colours in one sequence.
void append_color(std::string& out, bool foreground, rgb c, bool truecolor) {
    out += foreground ? "38;" : "48;";
    if (truecolor) {
        out += "2;";
        append_number(out, c.r);
        out += ';';
        append_number(out, c.g);
        out += ';';
        append_number(out, c.b);
    } else {
        out += "5;";
        append_number(out, xterm256_index(c));
    }
}

}  // namespace

std::string encode_blocks(const index_picture& picture, const std::array<rgb, 4>& palette,
                          bool truecolor, int left, int top) {
    if (!picture_is_whole(picture)) return {};
    std::string out;
    const int w = picture.width;
    for (int y = 0; y < picture.height; y += 2) {
        append_cursor_position(out, int64_t{top} + y / 2 + 1, int64_t{left} + 1);
        const uint8_t* upper = picture.index.data() + static_cast<size_t>(y) * w;
        const uint8_t* lower = y + 1 < picture.height ? upper + w : nullptr;
        int fg = -1, bg = -1;  // the colours in force; none yet in this row
        for (int x = 0; x < w; ++x) {
            // The mask keeps the index within the palette's four entries.
            const int f = upper[x] & 3;
            const int b = lower != nullptr ? lower[x] & 3 : 0;
            // Only a changed colour is written, so a run of equal cells costs one sequence.
            if (f != fg || b != bg) {
                out += "\x1b[";
                if (f != fg) append_color(out, true, palette[static_cast<size_t>(f)], truecolor);
                if (f != fg && b != bg) out += ';';
                if (b != bg) append_color(out, false, palette[static_cast<size_t>(b)], truecolor);
                out += 'm';
                fg = f;
                bg = b;
            }
            out += "\xe2\x96\x80";  // U+2580 upper half block
        }
        // The reset keeps the last background from spreading past the row, and matches fg and bg
        // starting again at -1.
        out += "\x1b[0m";
    }
    return out;
}

}  // namespace views
