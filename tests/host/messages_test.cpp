// The words shown in messages, and formatting into a string.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "host/messages.h"

namespace {

// Words from the user's input as notes show them: nothing in them can drive
// the terminal, and readable text stays as it is.
TEST(shown, control_bytes_and_bytes_outside_well_formed_utf8_become_hex) {
    struct shown_case {
        const char* word;
        const char* shown;
    };
    const shown_case cases[] = {
        {"plain.dat", "plain.dat"},
        {"a b\tc\n", "a b\\x09c\\x0a"},
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        {"del\x7f", "del\\x7f"},
        {"\xc2\xb5m 25 \xc2\xb0"
         "C",
         "\xc2\xb5m 25 \xc2\xb0"
         "C"},                                                               // µm 25 °C stay
        {"\xe2\x82\xac \xf0\x9f\x98\x80", "\xe2\x82\xac \xf0\x9f\x98\x80"},  // € and an emoji
        {"\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m"},                             // C1 CSI
        {"\xff\xfe", "\\xff\\xfe"},                    // never UTF-8
        {"\xc3", "\\xc3"},                             // cut short
        {"\x80", "\\x80"},                             // a lone continuation
        {"\xc0\xaf", "\\xc0\\xaf"},                    // overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // beyond U+10FFFF
    };
    for (const shown_case& c : cases) EXPECT_EQ(host::shown(c.word), c.shown) << c.shown;
    EXPECT_EQ(host::shown(std::string_view("a\0b", 3)), "a\\x00b");
}

// Formatting into a string, short and longer than any first guess of its
// size; a user's text is an argument, taken as it is.
TEST(formatted, gives_what_printf_gives_at_any_length) {
    EXPECT_EQ(host::formatted("%s:%d: %g", "data.txt", 12, 0.5), "data.txt:12: 0.5");
    const std::string long_word(3000, 'w');
    EXPECT_EQ(host::formatted("<%s>", long_word.c_str()), "<" + long_word + ">");
    EXPECT_EQ(host::formatted("%s", "%n%s%d"), "%n%s%d");
    EXPECT_EQ(host::formatted("%s", ""), "");
}

}  // namespace
