// Numbers and cursor moves written into the bytes a terminal reads.
#include "views/terminal_text.h"

#include <charconv>

namespace views {

void append_number(std::string& out, int64_t n) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
}

void append_cursor_position(std::string& out, int64_t row, int64_t column) {
    out += "\x1b[";
    append_number(out, row);
    out += ';';
    append_number(out, column);
    out += 'H';
}

}  // namespace views
