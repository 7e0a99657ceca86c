// Text output: a string written in the device's character cells at the
// current position, whole or not at all. The package has no stroke font;
// the character size, spacing, path and justification entries exist in the
// interface and do nothing.
#include "driver/device.h"
#include "package/package.h"

namespace package {

namespace {

// The white space of the blank test.
constexpr bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

static_assert(is_blank(' ') && is_blank('\t') && is_blank('\n') && is_blank('\r'));
static_assert(!is_blank('\v') && !is_blank('\f') && !is_blank('\0'));

}  // namespace

void text(const char* string) {
    const char* first = string;
    while (is_blank(*first)) ++first;
    if (*first == '\0') return;  // empty or all white space: the cursor stays

    if (!point_visible()) return;
    driver::set_text_cursor(state.dcp_x, state.dcp_y);
    // The whole string, leading blanks included: they fill the cells
    // before the first character.
    driver::device.dev_puts(string);
}

void set_charsize(double, double) {}
void set_charspace(double) {}
void set_charpath(int16_t) {}
void set_charjust(int16_t, int16_t) {}

}  // namespace package
