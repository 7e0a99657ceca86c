// The number scanner's values, bit for bit, against the library's full
// conversion (std::from_chars, correctly rounded) of the same text: short
// decimals are converted by a quicker path, which must give exactly the
// same double, and all others must still reach the full conversion.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>

#include "app/number.h"

namespace {

// The reference: from_chars on the text after an optional sign, the sign
// applied by negation.
double reference_value(const std::string& text) {
    const bool negative = !text.empty() && text[0] == '-';
    const std::size_t start = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    double value = 0.0;
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
    EXPECT_EQ(result.ec, std::errc()) << text;
    EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
    return negative ? -value : value;
}

void expect_same_double(const std::string& text) {
    const app::scanned_number n = app::scan_number(text.c_str());
    ASSERT_EQ(n.kind, app::number_kind::number) << text;
    ASSERT_EQ(n.end, text.c_str() + text.size()) << text;
    EXPECT_EQ(std::bit_cast<uint64_t>(n.value), std::bit_cast<uint64_t>(reference_value(text)))
        << text;
}

// Around the quick path's limits: 2^53 as the largest exact mantissa,
// 10^22 as the largest exact power of ten, halfway cases that must round
// to even, and zeros with their signs.
const char* const limit_cases[] = {
    "9007199254740992",
    "9007199254740993",
    "9007199254740991e22",
    "9007199254740991e-22",
    "9007199254740992e22",
    "9007199254740993e-22",
    "900719925474099.3",
    "90071992547409.93e1",
    "1e22",
    "1e23",
    "1e-22",
    "1e-23",
    "123456789e-22",
    "8.0e21",
    "0.1",
    "0.3",
    "0.2e1",
    "4503599627370497.5",
    "4503599627370496.5",
    "2.5000000000000000001",
    "-0.0",
    "0.000e-5",
    "-0e30",
    "00000000000000000000000001.5",
    "1.00000000000000000000",
    "17",
    "-0.039909",
    "3.14159265358979",
    "0.0000000000000000000001",
    "1e+022",
    "1E-0022",
    "5e-324",
};

TEST(scan_number_rounding, limits_of_the_quick_conversion) {
    for (const char* text : limit_cases) expect_same_double(text);
}

// Random decimals as data files and option arguments write them: 1 to 20
// digits with the point anywhere (or none), an optional sign and exponent.
TEST(scan_number_rounding, random_decimals_match_the_full_conversion) {
    std::mt19937_64 random(20261222);
    std::uniform_int_distribution<int> digit_count(1, 20), digit(0, 9), exponent(-40, 40),
        choice(0, 3);
    for (int round = 0; round < 200000; ++round) {
        std::string text;
        if (choice(random) == 0) text += '-';
        const int n = digit_count(random);
        const int point = std::uniform_int_distribution<int>(-1, n)(random);
        for (int i = 0; i < n; ++i) {
            if (i == point) text += '.';
            text += static_cast<char>('0' + digit(random));
        }
        if (point == n) text += '.';
        if (choice(random) != 0) {
            text += choice(random) == 0 ? 'E' : 'e';
            const int e = exponent(random);
            if (e >= 0 && choice(random) == 0) text += '+';
            text += std::to_string(e);
        }
        expect_same_double(text);
        if (::testing::Test::HasFailure()) break;
    }
}

}  // namespace
