// Helpers shared by the package's own units; not part of its interface.
#pragma once

#include <cstdint>

namespace package {

// A double truncated toward zero into a 16-bit int. Values beyond the range
// keep to its nearest end, and NaN gives 0, so no conversion is undefined.
constexpr int16_t to_int16_trunc(double value) {
    if (value != value) return 0;
    if (value >= 32767.0) return INT16_MAX;
    if (value <= -32768.0) return INT16_MIN;
    return static_cast<int16_t>(value);
}

static_assert(to_int16_trunc(2.9) == 2 && to_int16_trunc(-2.9) == -2);
static_assert(to_int16_trunc(1e9) == INT16_MAX && to_int16_trunc(-1e9) == INT16_MIN);

// A wide integer kept within the 16-bit range.
constexpr int16_t saturate_int16(int64_t value) {
    if (value > INT16_MAX) return INT16_MAX;
    if (value < INT16_MIN) return INT16_MIN;
    return static_cast<int16_t>(value);
}

static_assert(saturate_int16(40000) == INT16_MAX && saturate_int16(-40000) == INT16_MIN);
static_assert(saturate_int16(-7) == -7);

// Puts the marker strokes back to their unfitted values; reset_for_test
// calls it.
void reset_markers_for_test();

}  // namespace package
