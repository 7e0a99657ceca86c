// Decimal numbers as the command line and the data lines write them.
//
// One syntax serves both: an optional sign, digits with an optional
// fraction (at least one digit in all), and an optional exponent (e or E,
// an optional sign and digits). Hex floats, "inf" and "nan" are not numbers.
// The conversion is correctly rounded and independent of any locale.
#pragma once

#include <cstdint>

namespace app {

enum class number_kind : int16_t { none, number, out_of_range };

struct scanned_number {
    number_kind kind;
    double value;     // the value when kind is number, else 0
    const char* end;  // one past the number's text; the start when none
};

// Scans the number that begins exactly at text (nothing is skipped). A
// number too large for a double is out_of_range; one too small to be told
// from zero becomes 0 (with its sign).
scanned_number scan_number(const char* text);

// Skips blanks and tabs, then converts the number found there into place.
// Returns the end of the number's text, or nullptr when there is none
// (place keeps its value). A number too large for a double ends the program
// with "number out of range: " and the number's text, status 1.
const char* convert_number(const char* text, double* place);

// The integer value of text: an optional sign and the leading decimal
// digits; conversion stops at the first other character; no digits give 0.
// Values beyond the 16-bit range saturate at -32768 or 32767.
int16_t leading_integer(const char* text);

}  // namespace app
