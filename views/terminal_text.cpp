// Numbers, cursor moves, colours and characters written into the bytes a
// terminal reads.
#include "views/terminal_text.h"

#include <algorithm>
#include <cstdlib>

namespace views {

using platform::rgb;

// Appends to out without clearing it, so a caller can build a whole picture in one string.
void append_cursor_position(std::string& out, int64_t row, int64_t column) {
    out += "\x1b[";
    append_number(out, row);
    out += ';';
    append_number(out, column);
    out += 'H';
}

int xterm256_index(rgb c) {
    // The cube's six levels per channel and the grey ramp 8, 18, ..., 238.
    constexpr int level[6] = {0, 95, 135, 175, 215, 255};
    auto nearest_level = [&](int v) {
        int best = 0;
        // The strict comparison keeps the lower level on a tie: 115 lies 20 from both 95 and 135
        // and gives 95.
        for (int i = 1; i < 6; ++i)
            if (std::abs(level[i] - v) < std::abs(level[best] - v)) best = i;
        return best;
    };
    auto distance = [&](int r, int g, int b) {
        return (r - c.r) * (r - c.r) + (g - c.g) * (g - c.g) + (b - c.b) * (b - c.b);
    };
    // Squared distance adds up channel by channel, so the nearest level in each channel gives the
    // nearest cube entry.
    const int ri = nearest_level(c.r), gi = nearest_level(c.g), bi = nearest_level(c.b);
    const int cube = 16 + 36 * ri + 6 * gi + bi;
    const int cube_distance = distance(level[ri], level[gi], level[bi]);
    const int mean = (c.r + c.g + c.b) / 3;
    // Adding 5 rounds to the nearest step; the clamp holds near-white means at 238, the last grey.
    const int grey = std::clamp((mean - 8 + 5) / 10, 0, 23);
    const int g = 8 + 10 * grey;
    // A tie goes to the cube. For (100, 100, 100) the cube's 95s are at distance 75 and grey 98 at
    // 12, so the result is 241.
    return distance(g, g, g) < cube_distance ? 232 + grey : cube;
}

// Leaving out CSI and m lets write_grid join both colours with a semicolon in one sequence.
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

}  // namespace views
