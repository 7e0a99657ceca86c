// Small pictures of palette indices for the encoder tests: odd sizes, long
// runs, a single row or column, two colours and four.
#pragma once

#include "tests/views/test_support.h"

namespace view_test {

// A picture whose pixel (x, y) is index(x, y); make_screen builds it, with
// two colours when it is 640 wide and four otherwise.
struct picture_case {
    const char* name;
    int width, height;
    int (*index)(int x, int y);
};

inline const picture_case picture_cases[] = {
    {"random four colours, height not a multiple of six", 37, 13,
     [](int x, int y) { return (x * 7 + y * 13 + x * y) % 4; }},
    {"one colour everywhere (long runs)", 200, 12, [](int, int) { return 2; }},
    {"background only", 50, 6, [](int, int) { return 0; }},
    {"two colours, 640 wide", 640, 20, [](int x, int y) { return (x / 3 + y) % 2; }},
    {"a single column", 1, 17, [](int, int y) { return y % 4; }},
    {"a single row", 29, 1, [](int x, int) { return x % 4; }},
    {"runs of three and four", 24, 7, [](int x, int) { return (x / 3) % 2 + (x / 4) % 2; }},
};

}  // namespace view_test
