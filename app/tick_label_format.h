// The printf-style format of the numeric labels of one linear axis: just
// enough decimals to tell neighbouring labels apart, and very small or large
// values shown as a mantissa scaled by a power of 1000 with a fixed exponent
// text (such as e-3 or e6).
#pragma once

#include <cstdint>

namespace app {

// The label format and label text buffers of the axis drawing.
constexpr int label_buffer_size = 80;

// The most decimals a format asks for: with them the longest label (sign,
// four integer digits, point, decimals, an exponent text of up to five
// characters) still fits a label buffer.
constexpr int16_t largest_label_decimals = label_buffer_size - 12;

// Writes the format for labels from lo to hi in n major intervals into
// format (label_buffer_size bytes) and returns label_scale, the power of 1000
// by which every label value is multiplied before it is formatted. The
// format holds exactly one conversion, for one double.
double tick_label_format(char* format, double lo, double hi, int n);

// Drops the minus sign of a label that reads as minus zero ("-0", "-0.0",
// "-0.0e3"), which the repeated addition of the step can produce at the zero
// tick. Other labels are left as they are.
void drop_minus_zero(char* label);

}  // namespace app
