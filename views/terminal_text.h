// Numbers and cursor moves written into the bytes a terminal reads.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

namespace views {

// n in decimal, without a sign for positive numbers.
inline void append_number(std::string& out, int64_t n) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
}

// Moves the cursor to row and column, counted from 1 (CSI row ; column H).
inline void append_cursor_position(std::string& out, int64_t row, int64_t column) {
    out += "\x1b[";
    append_number(out, row);
    out += ';';
    append_number(out, column);
    out += 'H';
}

}  // namespace views
