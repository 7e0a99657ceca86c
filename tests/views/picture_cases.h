// Small pictures of palette indices for the encoder tests: odd sizes, long
// runs, a single row or column, two colours and four.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tests/views/test_support.h"

namespace view_test {

// A picture whose pixel (x, y) is index(x, y).
struct picture_case {
    const char* name;
    int width, height, colors;
    int (*index)(int x, int y);
};

inline const picture_case picture_cases[] = {
    {"random four colours, height not a multiple of six", 37, 13, 4,
     [](int x, int y) { return (x * 7 + y * 13 + x * y) % 4; }},
    {"one colour everywhere (long runs)", 200, 12, 4, [](int, int) { return 2; }},
    {"background only", 50, 6, 4, [](int, int) { return 0; }},
    {"two colours, 640 wide", 640, 20, 2, [](int x, int y) { return (x / 3 + y) % 2; }},
    {"a single column", 1, 17, 4, [](int, int y) { return y % 4; }},
    {"a single row", 29, 1, 4, [](int x, int) { return x % 4; }},
    {"runs of three and four", 24, 7, 4, [](int x, int) { return (x / 3) % 2 + (x / 4) % 2; }},
};

// The picture made, with the palette of its number of colours.
struct indexed {
    std::vector<uint8_t> index;
    std::array<rgb, 4> palette;
};

inline indexed make_picture(const picture_case& c) {
    indexed p{std::vector<uint8_t>(static_cast<size_t>(c.width) * c.height),
              c.colors == 2 ? two_colors : four_colors};
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            p.index[static_cast<size_t>(y) * c.width + x] = static_cast<uint8_t>(c.index(x, y));
    return p;
}

}  // namespace view_test
