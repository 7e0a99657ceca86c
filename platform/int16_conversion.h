// The conversions into the machine's 16-bit word that every layer uses.
//
// Doubles become 16-bit ints by truncation toward zero; a value beyond the
// range keeps to its nearest end and NaN gives 0, so no conversion is
// undefined. Wide integer results are held within the range the same way.
#pragma once

#include <cstdint>

namespace platform {

constexpr int16_t to_int16_trunc(double value) {
    if (value != value) return 0;
    if (value >= 32767.0) return INT16_MAX;
    if (value <= -32768.0) return INT16_MIN;
    return static_cast<int16_t>(value);
}

static_assert(to_int16_trunc(2.9) == 2 && to_int16_trunc(-2.9) == -2);
static_assert(to_int16_trunc(1e9) == INT16_MAX && to_int16_trunc(-1e9) == INT16_MIN);
static_assert(to_int16_trunc(-0.5) == 0);

constexpr int16_t saturate_int16(int64_t value) {
    if (value > INT16_MAX) return INT16_MAX;
    if (value < INT16_MIN) return INT16_MIN;
    return static_cast<int16_t>(value);
}

static_assert(saturate_int16(40000) == INT16_MAX && saturate_int16(-40000) == INT16_MIN);
static_assert(saturate_int16(-7) == -7);

}  // namespace platform
