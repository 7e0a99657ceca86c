// Numbers and cursor moves written into the bytes a terminal reads.
#pragma once

#include <cstdint>
#include <string>

namespace views {

// n in decimal, without a sign for positive numbers.
void append_number(std::string& out, int64_t n);

// Moves the cursor to row and column, counted from 1 (CSI row ; column H).
void append_cursor_position(std::string& out, int64_t row, int64_t column);

}  // namespace views
