// The number scanner's values, bit for bit: against the library's
// conversion (std::from_chars, correctly rounded, an independent reference)
// of the same text, and against the doubles that hard cases are known to
// round to. Short decimals are converted by a quicker path, which must give
// exactly the same double as the full conversion that takes all others.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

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

// The exact decimal text of odd * 2^power, digit by digit: every double,
// and every point half-way between two, is such a number.
std::string exact_decimal(uint64_t odd, int power) {
    std::vector<int> digits;  // least significant first
    for (uint64_t n = odd; n != 0; n /= 10) digits.push_back(static_cast<int>(n % 10));
    // Multiplied by 2^power or 5^-power, in steps of 2^16 or 5^8 at most.
    for (int left = std::abs(power); left > 0; left -= power < 0 ? 8 : 16) {
        int factor = 1;
        for (int i = 0; i < std::min(left, power < 0 ? 8 : 16); ++i) factor *= power < 0 ? 5 : 2;
        int64_t carry = 0;
        for (int& d : digits) {
            const int64_t product = int64_t{d} * factor + carry;
            d = static_cast<int>(product % 10);
            carry = product / 10;
        }
        for (; carry != 0; carry /= 10) digits.push_back(static_cast<int>(carry % 10));
    }
    // odd * 5^-power has -power digits after the point.
    const std::size_t fraction = power < 0 ? static_cast<std::size_t>(-power) : 0;
    while (digits.size() <= fraction) digits.push_back(0);
    std::string text;
    for (std::size_t i = digits.size(); i-- > 0;) {
        text += static_cast<char>('0' + digits[i]);
        if (i == fraction && fraction > 0) text += '.';
    }
    return text;
}

// A decimal a little above the exact one, told apart only by its last of
// 800 more digits.
std::string just_above(const std::string& exact) {
    return exact + (exact.find('.') == std::string::npos ? "." : "") + std::string(799, '0') + "1";
}

// A decimal a little below the exact one (which is not zero): one less in
// its last digit, borrowing as needed, and 800 nines after it.
std::string just_below(std::string exact) {
    std::size_t i = exact.size();
    while (exact[--i] == '0' || exact[i] == '.') {
        if (exact[i] == '0') exact[i] = '9';
    }
    --exact[i];
    return exact + (exact.find('.') == std::string::npos ? "." : "") + std::string(800, '9');
}

// The scanner's result for text: its value, or infinity for out of range.
double scanned(const std::string& text) {
    const app::scanned_number n = app::scan_number(text.c_str());
    EXPECT_EQ(n.end, text.c_str() + text.size()) << text.substr(0, 80);
    EXPECT_NE(n.kind, app::number_kind::none) << text.substr(0, 80);
    return n.kind == app::number_kind::out_of_range ? HUGE_VAL : n.value;
}

void expect_bits(const std::string& text, double expected) {
    EXPECT_EQ(std::bit_cast<uint64_t>(scanned(text)), std::bit_cast<uint64_t>(expected))
        << text.substr(0, 80) << (text.size() > 80 ? "..." : "");
}

// Points half-way between two adjacent doubles, each odd * 2^power: the
// point itself rounds to the even neighbour, anything above it to the
// upper one, anything below to the lower one, however late the digits tell.
struct midpoint_case {
    uint64_t odd;
    int power;
    double lower, upper, even;  // upper infinity: beyond the largest double
    const char* why;
};

const midpoint_case midpoint_cases[] = {
    {1, -1075, 0.0, 0x1p-1074, 0.0, "half the least subnormal"},
    {3, -1075, 0x1p-1074, 0x1p-1073, 0x1p-1073, "between the two least subnormals"},
    {(uint64_t{1} << 53) - 1, -1075, 0x0.fffffffffffffp-1022, 0x1p-1022, 0x1p-1022,
     "between the largest subnormal and the least normal"},
    {(uint64_t{1} << 53) + 1, -1075, 0x1p-1022, 0x1.0000000000001p-1022, 0x1p-1022,
     "above the least normal"},
    {(uint64_t{1} << 53) + 1, -53, 1.0, 0x1.0000000000001p+0, 1.0, "above 1"},
    {(uint64_t{1} << 53) + 1, 0, 0x1p+53, 0x1.0000000000001p+53, 0x1p+53, "above 2^53, an integer"},
    {2 * 0x152d02c7e14af6 + 1, 23, 0x1.52d02c7e14af6p+76, 0x1.52d02c7e14af7p+76,
     0x1.52d02c7e14af6p+76, "10^23 itself"},
    {(uint64_t{1} << 54) - 1, 970, DBL_MAX, HUGE_VAL, HUGE_VAL,
     "above the largest double: the least number out of range"},
};

TEST(scan_number_rounding, midpoints_round_half_to_even_however_long_the_text) {
    for (const midpoint_case& c : midpoint_cases) {
        SCOPED_TRACE(c.why);
        const std::string exact = exact_decimal(c.odd, c.power);
        expect_bits(exact, c.even);
        expect_bits(just_above(exact), c.upper);
        expect_bits(just_below(exact), c.lower);
        expect_bits("-" + just_below(exact), -c.lower);
    }
    EXPECT_EQ(exact_decimal(2 * 0x152d02c7e14af6 + 1, 23), "100000000000000000000000");
}

struct hard_case {
    const char* text;
    double value;  // infinity: out of range
};

const hard_case hard_cases[] = {
    {"1e-320", 0x0.00000000007e8p-1022},
    {"2.2250738585072011e-308", 0x0.fffffffffffffp-1022},
    {"2.2250738585072012e-308", 0x1p-1022},
    {"4.9e-324", 0x1p-1074},
    {"2.4703282292062328e-324", 0x1p-1074},
    {"2.4703282292062327e-324", 0.0},
    {"-2.4703282292062327e-324", -0.0},
    {"1.7976931348623158e308", DBL_MAX},
    {"1.7976931348623159e308", HUGE_VAL},
    {"8.98846567431158e307", 0x1p+1023},
    {"1e23", 0x1.52d02c7e14af6p+76},
    {"9007199254740993", 0x1p+53},
    {"9007199254740995", 0x1.0000000000002p+53},
    {"0.1000000000000000055511151231257827021181583404541015625", 0x1.999999999999ap-4},
    {"1e-99999999999", 0.0},
    {"-1e-99999999999", -0.0},
    {"1e99999999999", HUGE_VAL},
    {"0.000000000000000000000e99999999999", 0.0},
    {"1e00000000000000000000000000000000000000000000000000000000000000001", 10.0},
    {"25e-0000000000000000000000000000000000000000000000000000000000000000001", 2.5},
    {"1e-324", 0.0},
    {"1e309", HUGE_VAL},
};

TEST(scan_number_rounding, hard_cases_round_correctly) {
    for (const hard_case& c : hard_cases) expect_bits(c.text, c.value);
    const std::string zeros(5000, '0');
    // Leading zeros, before and after the point, count for nothing.
    expect_bits(zeros + "1.5", 1.5);
    expect_bits("0." + zeros + "15e5001", 1.5);
    expect_bits("-0." + zeros + zeros + "1e10001", -1.0);
    expect_bits("0." + zeros + "e-99999999999", 0.0);
    // The largest numbers the conversion works with: 900 digits (800 kept)
    // at the least order that is not plainly zero, and at the greatest
    // that is not plainly out of range.
    const std::string nines(900, '9');
    expect_bits(nines + "e-1223", 0x1p-1073);
    expect_bits(nines + "e-1224", 0.0);
    expect_bits(nines + "e-590", HUGE_VAL);
    // Long digit strings balanced by their exponents.
    expect_bits("1" + zeros + "e-5000", 1.0);
    expect_bits("1" + zeros + "e-99999999999", 0.0);
    expect_bits("0." + zeros + "1e99999999999", HUGE_VAL);
    expect_bits("3" + zeros + "." + zeros + "e-5000", 3.0);
    // 10/9 cut 3000 digits after the point rounds as 10/9 does.
    expect_bits("0." + std::string(3000, '1') + "e1", 0x1.1c71c71c71c72p+0);
}

// A decimal of random shape and its decimal order (the value lies in
// [10^(order - 1), 10^order)): significant digits, with some zeros before
// and after them, the point anywhere among them, and the exponent that
// gives the order.
struct random_decimal {
    std::string text;
    int64_t order;
};

random_decimal compose(std::mt19937_64& random, const std::string& significant, int64_t order) {
    auto pick = [&](int64_t lo, int64_t hi) {
        return std::uniform_int_distribution<int64_t>(lo, hi)(random);
    };
    const int64_t zeros = pick(0, 3) == 0 ? pick(0, 40) : 0;
    std::string digits = std::string(static_cast<std::size_t>(zeros), '0') + significant +
                         std::string(static_cast<std::size_t>(pick(0, 2)), '0');
    const int64_t point = pick(0, static_cast<int64_t>(digits.size()));
    const int64_t exponent = order - (point - zeros);
    std::string text = pick(0, 3) == 0 ? "-" : "";
    text += digits.substr(0, static_cast<std::size_t>(point));
    if (point < static_cast<int64_t>(digits.size()) || pick(0, 1) == 0)
        text += "." + digits.substr(static_cast<std::size_t>(point));
    if (text.back() == '.' && point == 0) text += '0';  // "." alone is no number
    if (exponent != 0 || pick(0, 1) == 0) {
        text += pick(0, 1) == 0 ? 'e' : 'E';
        if (exponent < 0)
            text += '-';
        else if (pick(0, 2) == 0)
            text += '+';
        if (pick(0, 4) == 0) text += "000";
        text += std::to_string(std::abs(exponent));
    }
    return {text, order};
}

std::string random_digits(std::mt19937_64& random, int64_t count) {
    std::uniform_int_distribution<int> digit(0, 9), nonzero(1, 9);
    std::string digits(1, static_cast<char>('0' + nonzero(random)));
    for (int64_t i = 1; i < count; ++i) digits += static_cast<char>('0' + digit(random));
    return digits;
}

// The scanner against from_chars on the text after its sign. from_chars
// reports both an overflow and an underflow to zero as out of range; the
// decimal order tells them apart.
void expect_as_reference(const random_decimal& d) {
    const bool negative = d.text[0] == '-';
    const char* first = d.text.c_str() + (negative ? 1 : 0);
    double value = 0.0;
    const auto result = std::from_chars(first, d.text.c_str() + d.text.size(), value);
    ASSERT_EQ(result.ptr, d.text.c_str() + d.text.size()) << d.text;
    if (result.ec == std::errc::result_out_of_range) value = d.order > 0 ? HUGE_VAL : 0.0;
    const app::scanned_number n = app::scan_number(d.text.c_str());
    ASSERT_EQ(n.end, d.text.c_str() + d.text.size()) << d.text;
    if (value == HUGE_VAL) {
        EXPECT_EQ(n.kind, app::number_kind::out_of_range) << d.text;
    } else {
        ASSERT_EQ(n.kind, app::number_kind::number) << d.text;
        EXPECT_EQ(std::bit_cast<uint64_t>(n.value),
                  std::bit_cast<uint64_t>(negative ? -value : value))
            << d.text.substr(0, 100);
    }
}

// Decimals beyond the quick conversion: 16 to 40 digits across the whole
// range and past both its ends; the shortest texts of random doubles, with
// their last digit changed or digits added; 780 to 820 digits; and points
// half-way between random doubles, exact and a little off either side.
TEST(scan_number_rounding, random_long_decimals_match_the_full_conversion) {
    std::mt19937_64 random(20270114);
    auto pick = [&](int64_t lo, int64_t hi) {
        return std::uniform_int_distribution<int64_t>(lo, hi)(random);
    };
    auto random_double = [&] {
        return std::bit_cast<double>(
            std::uniform_int_distribution<uint64_t>(0, 0x7fefffffffffffff)(random));
    };
    for (int round = 0; round < 60000 && !HasFailure(); ++round)
        expect_as_reference(compose(random, random_digits(random, pick(16, 40)), pick(-345, 330)));
    for (int round = 0; round < 60000 && !HasFailure(); ++round) {
        char buffer[64];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, random_double(),
                                           std::chars_format::scientific);
        const std::string text(buffer, written.ptr);  // d.ddde+XX or de+XX
        const std::size_t mark = text.find('e');
        std::string significant = text.substr(0, 1) + (mark > 1 ? text.substr(2, mark - 2) : "");
        if (significant == "0") continue;
        if (pick(0, 1) == 0)
            significant.back() = static_cast<char>('0' + pick(0, 9));
        else
            significant += random_digits(random, pick(1, 6)).substr(pick(0, 1));
        expect_as_reference(compose(random, significant, std::stoll(text.substr(mark + 1)) + 1));
    }
    for (int round = 0; round < 2000 && !HasFailure(); ++round)
        expect_as_reference(
            compose(random, random_digits(random, pick(780, 820)), pick(-345, 330)));
    for (int round = 0; round < 300 && !HasFailure(); ++round) {
        const auto bits = std::bit_cast<uint64_t>(random_double());
        const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
        const auto field = static_cast<int>(bits >> 52);
        const uint64_t mantissa = field == 0 ? fraction : fraction | uint64_t{1} << 52;
        const int power = field == 0 ? -1074 : field - 1075;
        const std::string exact = exact_decimal(2 * mantissa + 1, power - 1);
        for (const std::string& text : {exact, just_above(exact), just_below(exact)})
            expect_as_reference({text, 1});  // never out of range
    }
}

}  // namespace
