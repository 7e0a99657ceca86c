// The conversions into the 16-bit word that every layer uses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "platform/int16_conversion.h"

namespace {

// Runs tables of values through the two conversions into a 16-bit word, which hold at -32768 or
// 32767 instead of wrapping; the one from double cuts the fraction toward zero, so -4.75 gives -4,
// and turns NaN into 0.
TEST(to_int16_trunc, truncates_toward_zero_and_holds_the_ends) {
    struct conversion {
        double value;
        int16_t expected;
    };
    const conversion cases[] = {
        {4.25, 4},          {-4.75, -4},      {0.999, 0},          {-0.999, 0},
        {32767.9, 32767},   {32768.0, 32767}, {1e300, 32767},      {INFINITY, 32767},
        {-32768.9, -32768}, {-1e300, -32768}, {-INFINITY, -32768}, {NAN, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::to_int16_trunc(c.value), c.expected) << c.value;
}

TEST(saturate_int16, holds_wide_integers_at_the_ends) {
    struct conversion {
        int64_t value;
        int16_t expected;
    };
    // Each end stands next to the first value beyond it: keeping just the low 16 bits of 32768
    // would give -32768.
    const conversion cases[] = {
        {0, 0},           {-7, -7},         {32767, 32767},     {32768, 32767},
        {-32768, -32768}, {-32769, -32768}, {INT64_MAX, 32767}, {INT64_MIN, -32768},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::saturate_int16(c.value), c.expected) << c.value;
}

}  // namespace
