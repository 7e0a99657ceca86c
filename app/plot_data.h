// Data plotting: the stored points as one curve, or one curve per labelled
// stretch (-b), each drawn as a line of a chosen width, colour and dash
// style or as markers; the point labels and the default label.
#pragma once

#include <cstdint>

namespace app {

// What one style number asks for: the arguments given to the package's
// attribute setters (which limit or mask them).
struct curve_look {
    int16_t marker_mode;  // 1 markers, 0 a line
    int16_t line_style;   // line: S - 1, or 0 when S is 0
    int16_t color;        // dev_max_color minus the colour digit
    int16_t line_width;   // line: W
    int16_t marker_type;  // markers: 6 for style 0, else the units digit
};

// Decodes a style number: n > 0 is a line n = W * 100 + C * 10 + S; n = 0
// markers of type 6 in max_color; n < 0 markers, with m = -n of type
// m mod 10 in the colour digit m / 10.
curve_look decode_style(int16_t n, int16_t max_color);

void plot_data();

}  // namespace app
