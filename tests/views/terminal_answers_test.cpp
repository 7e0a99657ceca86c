// Reading the terminal's answers to the queries.
#include "views/terminal_answers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace views;

TEST(terminal_answers, reads_kitty_sixel_and_pixel_size) {
    struct answer_case {
        const char* bytes;
        bool kitty, attributes, sixel;
        int pixel_width, pixel_height;
    };
    const answer_case cases[] = {
        {"", false, false, false, 0, 0},
        {"\x1b[?62;4;22c", false, true, true, 0, 0},
        {"\x1b[?62;22c", false, true, false, 0, 0},
        {"\x1b[?1;2c", false, true, false, 0, 0},  // tmux, a VT100
        {"\x1b[?4;6c", false, true, false, 0, 0},  // 4 as the class is no sixel
        {"\x1b[?65;1;9;4c", false, true, true, 0, 0},
        {"\x1b_Gi=31;OK\x1b\\\x1b[?62;c", true, true, false, 0, 0},
        {"\x1b_Gi=31;EINVAL:bad\x1b\\\x1b[?62c", false, true, false, 0, 0},
        {"\x1b[4;480;800t\x1b[?62;4c", false, true, true, 800, 480},
        {"\x1b[4;0;0t\x1b[?62c", false, true, false, 0, 0},
        {"\x1b[?62;4", false, false, false, 0, 0},          // cut off
        {"abc\x1b[A\x1b[?64;4c", false, true, true, 0, 0},  // typed keys before
        {"\x1b_Gi=31;OK", true, false, false, 0, 0},        // cut off after OK
    };
    for (const auto& c : cases) {
        const terminal_answers a = parse_terminal_answers(c.bytes);
        SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
        EXPECT_EQ(a.kitty, c.kitty);
        EXPECT_EQ(a.attributes, c.attributes);
        EXPECT_EQ(a.sixel, c.sixel);
        EXPECT_EQ(a.pixel_width, c.pixel_width);
        EXPECT_EQ(a.pixel_height, c.pixel_height);
    }
}

TEST(terminal_answers, reads_the_largest_sixel_image) {
    struct size_case {
        const char* bytes;
        int width, height;
    };
    const size_case cases[] = {
        {"\x1b[?2;0;1000;1000S\x1b[?62;4c", 1000, 1000},
        {"\x1b[?2;0;4096;2048S", 4096, 2048},
        {"\x1b[?2;3;0S\x1b[?62;4c", 0, 0},          // failure
        {"\x1b[?1;0;256S\x1b[?62;4c", 0, 0},        // colour registers, not the size
        {"\x1b[?2;0;0;1000S", 0, 0},                // no width
        {"\x1b[2;0;800;600S", 0, 0},                // no private marker: no answer of this kind
        {"\x1b[?2;0;800;6", 0, 0},                  // cut off
        {"\x1b[?2;0;99999999;700S", 1000000, 700},  // saturates
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
        const terminal_answers a = parse_terminal_answers(c.bytes);
        EXPECT_EQ(a.sixel_width, c.width);
        EXPECT_EQ(a.sixel_height, c.height);
    }
}

TEST(terminal_answers, an_answer_is_no_key) {
    // Each followed by a key: an answer's length is all of the answer.
    struct length_case {
        std::string bytes;
        bool answer;
    };
    const length_case cases[] = {
        {"\x1b[?62;4c", true},     {"\x1b[?2;0;1000;1000S", true},
        {"\x1b[4;480;800t", true}, {"\x1b_Gi=31;OK\x1b\\", true},
        {"\x1b[A", false},         {"x", false},
        {"\x1b[2S", false},  // scrolling, not an answer
    };
    for (const auto& c : cases)
        EXPECT_EQ(terminal_answer_length(c.bytes + "x"), c.answer ? c.bytes.size() : 0)
            << ::testing::PrintToString(c.bytes);
}

}  // namespace
