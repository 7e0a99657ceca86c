// Numbers and characters appended to bytes being made: a terminal's, a
// file's.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// n in decimal, without a sign for positive numbers.
void append_number(std::string& out, int64_t n);

// c in UTF-8; a value that is no character (a surrogate, or past U+10FFFF)
// as U+FFFD.
void append_utf8(std::string& out, char32_t c);

}  // namespace platform
