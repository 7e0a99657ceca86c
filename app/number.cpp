#include "app/number.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <system_error>

#include "app/text_scan.h"
#include "platform/int16_conversion.h"
#include "platform/pc.h"

namespace app {

namespace {

constexpr const char* out_of_range_message = "number out of range: %.*s\n";

const char* skip_digits(const char* p) {
    while (is_digit(*p)) ++p;
    return p;
}

// The written exponent, from its mark at `exponent` up to end (0 when
// there is none), read with saturation far beyond any double's.
int64_t written_exponent(const char* exponent, const char* end) {
    if (exponent == end) return 0;
    const char* p = exponent + 1;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    int64_t value = 0;
    for (; p < end; ++p) value = std::min<int64_t>(value * 10 + (*p - '0'), 1000000000);
    return negative ? -value : value;
}

// The decimal order of a nonzero mantissa times ten to the exponent: the
// power of ten just above its magnitude. Only its sign is used, to tell an
// overflow (order above 0) from an underflow.
int64_t decimal_order(const char* mantissa, const char* point, const char* exponent,
                      const char* end) {
    const char* first = mantissa;
    while (first < exponent && (*first == '0' || *first == '.')) ++first;
    if (first == exponent) return 0;  // all zeros: nothing to overflow
    // Digits between the first nonzero digit and the point count up; zeros
    // after the point before it count down.
    int64_t order = first < point ? point - first : -(first - point - 1);
    return order + written_exponent(exponent, end);
}

// Ten to the powers 0 to 22, each exactly a double (5^22 < 2^53).
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The quick conversion that serves most numbers of a data file (Clinger's
// fast path). When the mantissa has at most 15 digits, they make an integer
// below 10^15 < 2^53; when the decimal exponent (the written one less the
// digits after the point) also lies within -22..22, the integer and the
// power of ten are both exact doubles, and one multiplication or division
// rounds the exact value correctly: the result of the full conversion.
// False, with value untouched, for every other number. The text is one
// that scan_number has checked: digits from mantissa to point, then a point
// and digits up to exponent when point < exponent, then the exponent's
// text up to end.
bool convert_short_decimal(const char* mantissa, const char* point, const char* exponent,
                           const char* end, double& value) {
    const std::ptrdiff_t fraction_digits = point < exponent ? exponent - point - 1 : 0;
    if ((point - mantissa) + fraction_digits > 15) return false;
    uint64_t digits = 0;
    for (const char* p = mantissa; p < point; ++p)
        digits = digits * 10 + static_cast<uint64_t>(*p - '0');
    if (point < exponent) {
        for (const char* p = point + 1; p < exponent; ++p)
            digits = digits * 10 + static_cast<uint64_t>(*p - '0');
    }
    if (digits == 0) {
        value = 0.0;  // zero, whatever the exponent
        return true;
    }
    const int64_t power = written_exponent(exponent, end) - fraction_digits;
    if (power < -22 || power > 22) return false;
    const auto exact = static_cast<double>(digits);
    value = power < 0 ? exact / exact_powers_of_ten[-power] : exact * exact_powers_of_ten[power];
    return true;
}

}  // namespace

scanned_number scan_number(const char* text) {
    const char* p = text;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    const char* mantissa = p;
    p = skip_digits(p);
    const char* point = p;
    bool digits = p > mantissa;
    if (*p == '.') {
        const char* fraction_end = skip_digits(p + 1);
        digits = digits || fraction_end > p + 1;
        p = fraction_end;
    }
    if (!digits) return {number_kind::none, 0.0, text};
    const char* exponent = p;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        // An exponent mark without digits is not part of the number.
        if (is_digit(*q)) p = skip_digits(q);
    }
    const char* end = p;

    // The sign is applied here: from_chars accepts no '+'; negation is exact.
    double magnitude = 0.0;
    if (convert_short_decimal(mantissa, point, exponent, end, magnitude))
        return {number_kind::number, negative ? -magnitude : magnitude, end};
    std::from_chars_result result = std::from_chars(mantissa, end, magnitude);
    if (result.ec == std::errc::result_out_of_range) {
        if (decimal_order(mantissa, point, exponent, end) > 0)
            return {number_kind::out_of_range, 0.0, end};
        magnitude = 0.0;  // too small for even the least subnormal
    } else if (result.ec != std::errc() || result.ptr != end) {
        return {number_kind::none, 0.0, text};
    }
    return {number_kind::number, negative ? -magnitude : magnitude, end};
}

const char* convert_number(const char* text, double* place) {
    text = skip_blanks_and_tabs(text);
    scanned_number number = scan_number(text);
    if (number.kind == number_kind::none) return nullptr;
    if (number.kind == number_kind::out_of_range) {
        std::ptrdiff_t length = std::min<std::ptrdiff_t>(number.end - text, INT_MAX);
        platform::console_printf(out_of_range_message, static_cast<int>(length), text);
        platform::exit_program(1);
    }
    *place = number.value;
    return number.end;
}

int16_t leading_integer(const char* text) {
    const char* p = text;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    // The magnitude stops growing one past the largest 16-bit one, so any
    // number of digits is read without overflow.
    int32_t magnitude = 0;
    for (; is_digit(*p); ++p) magnitude = std::min<int32_t>(magnitude * 10 + (*p - '0'), 32768);
    int32_t value = negative ? -magnitude : magnitude;
    return platform::saturate_int16(value);
}

}  // namespace app
