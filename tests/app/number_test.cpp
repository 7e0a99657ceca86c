// The decimal number syntax shared by the options and the data lines, and
// the integer conversion of -g and -m. Expected values are the compiler's
// own conversion of the same literal, which is correctly rounded.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "app/number.h"
#include "tests/app/input_harness.h"

namespace {

using app::number_kind;

struct scan_case {
    const char* text;
    number_kind kind;
    double value;
    int length;  // characters taken as the number
};

constexpr scan_case scan_cases[] = {
    {"0", number_kind::number, 0.0, 1},
    {"42", number_kind::number, 42.0, 2},
    {"0.1", number_kind::number, 0.1, 3},
    {"+5", number_kind::number, 5.0, 2},
    {"-2.5", number_kind::number, -2.5, 4},
    {".5", number_kind::number, 0.5, 2},
    {"5.", number_kind::number, 5.0, 2},
    {"-.25e1", number_kind::number, -2.5, 6},
    {"1e5", number_kind::number, 1e5, 3},
    {"1E+5", number_kind::number, 1e5, 4},
    {"25e-1", number_kind::number, 2.5, 5},
    {"1.2.3", number_kind::number, 1.2, 3},
    {"3,5", number_kind::number, 3.0, 1},
    {"7peak", number_kind::number, 7.0, 1},
    // An exponent mark without digits is not part of the number.
    {"1e", number_kind::number, 1.0, 1},
    {"1e+", number_kind::number, 1.0, 1},
    {"1ex", number_kind::number, 1.0, 1},
    // A number ends at the first character that cannot continue it.
    {"1-2", number_kind::number, 1.0, 1},
    {"0x1p3", number_kind::number, 0.0, 1},
    // Correct rounding at the edges of the double range.
    {"1.7976931348623157e308", number_kind::number, DBL_MAX, 22},
    {"4.9e-324", number_kind::number, 4.9e-324, 8},
    {"1e-320", number_kind::number, 1e-320, 6},
    {"0.001e310", number_kind::number, 1e307, 9},
    {"1000e-310", number_kind::number, 1e-307, 9},
    {"0e999999999999999999999", number_kind::number, 0.0, 23},
    // Underflow is a number: zero, as correctly rounded.
    {"1e-400", number_kind::number, 0.0, 6},
    {"2e-324", number_kind::number, 0.0, 6},
    {"1e-99999999999999999999", number_kind::number, 0.0, 23},
    {"100000e-330", number_kind::number, 0.0, 11},
    // Overflow is not.
    {"1e999", number_kind::out_of_range, 0.0, 5},
    {"-1e999", number_kind::out_of_range, 0.0, 6},
    {"1.7976931348623159e308", number_kind::out_of_range, 0.0, 22},
    {"0.0001e313", number_kind::out_of_range, 0.0, 10},
    {"1e+99999999999999999999", number_kind::out_of_range, 0.0, 23},
    // Not numbers under the decimal syntax.
    {"", number_kind::none, 0.0, 0},
    {"-", number_kind::none, 0.0, 0},
    {"+", number_kind::none, 0.0, 0},
    {".", number_kind::none, 0.0, 0},
    {"-.e5", number_kind::none, 0.0, 0},
    {"e5", number_kind::none, 0.0, 0},
    {"--5", number_kind::none, 0.0, 0},
    {"+-5", number_kind::none, 0.0, 0},
    {" 5", number_kind::none, 0.0, 0},
    {"inf", number_kind::none, 0.0, 0},
    {"-infinity", number_kind::none, 0.0, 0},
    {"nan", number_kind::none, 0.0, 0},
    {"NAN(123)", number_kind::none, 0.0, 0},
};

TEST(scan_number, follows_the_decimal_syntax) {
    for (const scan_case& c : scan_cases) {
        SCOPED_TRACE(c.text);
        app::scanned_number n = app::scan_number(c.text);
        EXPECT_EQ(n.kind, c.kind);
        if (c.kind == number_kind::number) {
            EXPECT_EQ(n.value, c.value);
        }
        EXPECT_EQ(n.end - c.text, c.length);
    }
}

TEST(scan_number, keeps_the_sign_of_an_underflow) {
    app::scanned_number n = app::scan_number("-1e-400");
    ASSERT_EQ(n.kind, number_kind::number);
    EXPECT_EQ(n.value, 0.0);
    EXPECT_TRUE(std::signbit(n.value));
}

TEST(scan_number, reads_mantissas_of_hundreds_of_digits) {
    std::string big = "1" + std::string(400, '0');  // 1e400
    EXPECT_EQ(app::scan_number(big.c_str()).kind, number_kind::out_of_range);
    std::string tiny = "0." + std::string(400, '0') + "1";  // 1e-401
    app::scanned_number n = app::scan_number(tiny.c_str());
    EXPECT_EQ(n.kind, number_kind::number);
    EXPECT_EQ(n.value, 0.0);
    EXPECT_EQ(n.end, tiny.c_str() + tiny.size());
    std::string exact = std::string(300, '0') + "12.5" + std::string(300, '0') + "e-2";
    EXPECT_EQ(app::scan_number(exact.c_str()).value, 0.125);
    // Many zeros after the point do not make a large number small enough.
    std::string still_big = "0." + std::string(100, '0') + "1e420";  // 1e319
    EXPECT_EQ(app::scan_number(still_big.c_str()).kind, number_kind::out_of_range);
}

struct integer_case {
    const char* text;
    int16_t value;
};

constexpr integer_case integer_cases[] = {
    {"0", 0},
    {"213", 213},
    {"-3", -3},
    {"+7", 7},
    {"2.9", 2},
    {"12e3", 12},
    {"-", 0},
    {"e", 0},
    {"", 0},
    {"--3", 0},
    {"32767", 32767},
    {"32768", 32767},
    {"-32768", -32768},
    {"-32769", -32768},
    {"000000000000000000000000000042", 42},
    {"99999999999999999999999999999999", 32767},
    {"-99999999999999999999999999999999", -32768},
};

TEST(leading_integer, takes_sign_and_leading_digits_and_saturates) {
    for (const integer_case& c : integer_cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(app::leading_integer(c.text), c.value);
    }
}

class convert_number_test : public input_test::input_fixture {};

TEST_F(convert_number_test, skips_blanks_and_tabs_only) {
    double value = -1.0;
    const char* text = " \t 12 rest";
    EXPECT_EQ(app::convert_number(text, &value), text + 5);
    EXPECT_EQ(value, 12.0);
    value = -1.0;
    EXPECT_EQ(app::convert_number("\n12", &value), nullptr);
    EXPECT_EQ(value, -1.0);
}

TEST_F(convert_number_test, ends_the_program_on_overflow_naming_the_number) {
    double value = 3.0;
    auto status = exit_status([&] { app::convert_number("  1e999 more", &value); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(platform::testing::take_console_output(), "number out of range: 1e999\n");
    EXPECT_EQ(value, 3.0);
}

}  // namespace
