#include "app/number.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>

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

// The full conversion, for every number the quick one leaves. It keeps
// the first kept_digits significant digits of the text exactly, as an
// integer D with a power of ten e: the written value lies in
// [D * 10^e, (D + 1) * 10^e), at the left end exactly when every digit
// left out is a zero. When one is not, a digit 1 is put after D (D becomes
// 10 D + 1 and e one less), a value strictly inside the same interval.
// Both round alike, because no rounding boundary lies strictly inside
// that interval: a boundary, the point half-way between two adjacent
// doubles, is an odd number below 2^54 times 2^j with j >= -1075, so it
// has at most 768 significant digits (2^54 * 5^1075 < 10^768), while the
// numbers strictly inside have more than 800.
//
// From there the arithmetic is exact. D * 10^e is A / B * 2^e, with
// A = D * 5^e and B = 1 when e >= 0, A = D and B = 5^-e otherwise. Long
// division gives q = floor(A / B * 2^(e - k)) and whether a remainder is
// left, with k, the weight of q's last bit, chosen from the bit lengths of
// A and B so that q has 55 or 56 bits, but never below -1075 (half the
// least subnormal's weight), where q may have fewer. The double is q's
// leading 53 bits, or those of them at weights down to 2^-1074 in the
// subnormal range, rounded half to even with the bits below and the
// remainder deciding; the rounding's carry out of 53 bits moves into the
// exponent field by the same addition that builds the bit pattern.

// The decimal orders beyond which no conversion is needed: a value of at
// least 10^310 is far above the largest double, and one below 10^-325 is
// less than half the least subnormal (about 2.47e-324), so it becomes 0.
constexpr int64_t overflow_order = 310;
constexpr int64_t underflow_order = -325;

constexpr int64_t kept_digits = 800;

// A natural number in 32-bit limbs, least significant first. The full
// conversion makes none of 2^2744 or more, nor needs more than one limb
// above one: D < 10^801 < 2^2661 and B <= 5^1125 < 2^2613 (as e >=
// underflow_order + 1 - 801); the divisor gains at most 50 bits (or takes
// A's length less 55); the dividend stays below 2^56 times the divisor;
// both are shifted by less than a limb more, and the division adds a top
// limb.
constexpr std::size_t big_limbs = 88;
static_assert(32 * (big_limbs - 1) >= 2744);

// Limbs from size up are never read, and are left unset.
struct big_natural {
    uint32_t limb[big_limbs];
    std::size_t size;  // limbs in use, the top one nonzero; 0 for zero
};

// n = n * factor + addend.
void multiply_add(big_natural& n, uint32_t factor, uint32_t addend) {
    uint64_t carry = addend;
    for (std::size_t i = 0; i < n.size; ++i) {
        const uint64_t product = uint64_t{n.limb[i]} * factor + carry;
        n.limb[i] = static_cast<uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0) n.limb[n.size++] = static_cast<uint32_t>(carry);
}

void multiply_by_power_of_five(big_natural& n, int64_t power) {
    constexpr uint32_t five_to_the_13th = 1220703125;
    for (; power >= 13; power -= 13) multiply_add(n, five_to_the_13th, 0);
    uint32_t factor = 1;
    for (; power > 0; --power) factor *= 5;
    multiply_add(n, factor, 0);
}

void shift_left(big_natural& n, int64_t bits) {
    if (n.size == 0) return;
    const auto limbs = static_cast<std::size_t>(bits / 32);
    const auto rest = static_cast<unsigned>(bits % 32);
    if (rest == 0) {
        for (std::size_t i = n.size; i-- > 0;) n.limb[i + limbs] = n.limb[i];
    } else {
        const uint32_t out = n.limb[n.size - 1] >> (32 - rest);
        if (out != 0) n.limb[n.size + limbs] = out;
        for (std::size_t i = n.size - 1; i > 0; --i)
            n.limb[i + limbs] = (n.limb[i] << rest) | (n.limb[i - 1] >> (32 - rest));
        n.limb[limbs] = n.limb[0] << rest;
        if (out != 0) ++n.size;
    }
    std::fill(n.limb, n.limb + limbs, 0u);
    n.size += limbs;
}

int64_t bit_length(const big_natural& n) {
    if (n.size == 0) return 0;
    return static_cast<int64_t>(32 * (n.size - 1)) + std::bit_width(n.limb[n.size - 1]);
}

// The quotient floor(u / v), for u < 2^56 v and v's top limb with its top
// bit set; u is left holding the remainder. Knuth's algorithm D in base
// 2^32: each quotient limb is guessed from the top two limbs of what is
// left of u and the top limb of v, the guess lowered while the next limb
// of v shows it too large (after which it is at most one too large), and,
// if subtracting the guess times v leaves a borrow, lowered once more with
// v added back.
uint64_t divide(big_natural& u, const big_natural& v) {
    const std::size_t n = v.size;
    if (u.size < n) return 0;
    const std::size_t m = u.size - n;  // at most 2: q < 2^56
    u.limb[u.size] = 0;
    const uint64_t v_top = v.limb[n - 1];
    uint64_t q = 0;
    for (std::size_t j = m + 1; j-- > 0;) {
        const uint64_t top = uint64_t{u.limb[j + n]} << 32 | u.limb[j + n - 1];
        uint64_t guess = top / v_top;
        uint64_t rest = top % v_top;
        while (guess > 0xffffffff ||
               (n > 1 && guess * v.limb[n - 2] > (rest << 32 | u.limb[j + n - 2]))) {
            --guess;
            rest += v_top;
            if (rest > 0xffffffff) break;
        }
        uint64_t carry = 0;
        uint64_t borrow = 0;
        for (std::size_t i = 0; i <= n; ++i) {
            const uint64_t product = i < n ? guess * v.limb[i] + carry : carry;
            carry = product >> 32;
            const uint64_t taken = (product & 0xffffffff) + borrow;
            borrow = u.limb[i + j] < taken ? 1 : 0;
            u.limb[i + j] = static_cast<uint32_t>(u.limb[i + j] - taken);
        }
        if (borrow != 0) {
            --guess;
            carry = 0;
            for (std::size_t i = 0; i <= n; ++i) {
                const uint64_t sum = uint64_t{u.limb[i + j]} + (i < n ? v.limb[i] : 0u) + carry;
                u.limb[i + j] = static_cast<uint32_t>(sum);
                carry = sum >> 32;
            }
        }
        q = q << 32 | guess;
    }
    u.size = n;
    while (u.size > 0 && u.limb[u.size - 1] == 0) --u.size;
    return q;
}

// The double nearest to q * 2^k, or to a little more when more is set,
// ties to even; false when that is beyond the largest double. k >= -1075,
// q < 2^56, and q >= 2^54 when k > -1075.
bool round_to_double(uint64_t q, bool more, int64_t k, double& value) {
    // The weight of the result's last bit, and the bits of q below it (1 to 3).
    const int64_t last = std::max<int64_t>(k + std::bit_width(q) - 53, -1074);
    const auto dropped = static_cast<unsigned>(last - k);
    uint64_t mantissa = q >> dropped;
    const uint64_t below = q & ((uint64_t{1} << dropped) - 1);
    const uint64_t half = uint64_t{1} << (dropped - 1);
    if (below > half || (below == half && (more || (mantissa & 1) != 0))) ++mantissa;
    // A mantissa of 53 bits adds its leading one to the exponent field,
    // which holds last + 1075; a subnormal one (below 2^52, last = -1074)
    // is the pattern itself.
    const uint64_t bits = (static_cast<uint64_t>(last + 1074) << 52) + mantissa;
    if (bits >= 0x7ff0000000000000) return false;
    value = std::bit_cast<double>(bits);
    return true;
}

// Converts a number that convert_short_decimal leaves (the same text);
// false, with value untouched, when it is too large for a double.
bool convert_exact(const char* mantissa, const char* point, const char* exponent, const char* end,
                   double& value) {
    big_natural a;
    a.size = 0;
    int64_t kept = 0;
    int64_t left_out = 0;
    bool inexact = false;
    uint32_t group = 0;  // digits not yet in a, group_scale = 10^their count
    uint32_t group_scale = 1;
    for (const char* p = mantissa; p < exponent; ++p) {
        if (*p == '.' || (kept == 0 && *p == '0')) continue;
        if (kept == kept_digits) {
            ++left_out;
            inexact = inexact || *p != '0';
            continue;
        }
        ++kept;
        group = group * 10 + static_cast<uint32_t>(*p - '0');
        group_scale *= 10;
        if (group_scale == 1000000000) {
            multiply_add(a, group_scale, group);
            group = 0;
            group_scale = 1;
        }
    }
    multiply_add(a, group_scale, group);
    if (kept == 0) {
        value = 0.0;  // zero, whatever the exponent
        return true;
    }
    const std::ptrdiff_t fraction_digits = point < exponent ? exponent - point - 1 : 0;
    int64_t e = written_exponent(exponent, end) - fraction_digits + left_out;
    if (inexact) {
        multiply_add(a, 10, 1);
        ++kept;
        --e;
    }
    const int64_t order = kept + e;  // 10^(order - 1) <= value < 10^order
    if (order > overflow_order) return false;
    if (order <= underflow_order) {
        value = 0.0;
        return true;
    }

    big_natural b;
    b.limb[0] = 1;
    b.size = 1;
    multiply_by_power_of_five(e >= 0 ? a : b, e >= 0 ? e : -e);
    const int64_t k = std::max<int64_t>(bit_length(a) - bit_length(b) + e - 55, -1075);
    // A * 2^(e - k) over B, both shifted further so that the divisor's top
    // bit is a limb's top bit.
    const int64_t b_shift = std::max<int64_t>(k - e, 0);
    const int64_t normalize = (32 - (bit_length(b) + b_shift) % 32) % 32;
    shift_left(a, std::max<int64_t>(e - k, 0) + normalize);
    shift_left(b, b_shift + normalize);
    const uint64_t q = divide(a, b);
    return round_to_double(q, a.size != 0, k, value);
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

    // The sign is applied here: negation is exact, and so a negative
    // underflow keeps its sign.
    double magnitude = 0.0;
    if (!convert_short_decimal(mantissa, point, exponent, end, magnitude) &&
        !convert_exact(mantissa, point, exponent, end, magnitude))
        return {number_kind::out_of_range, 0.0, end};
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
