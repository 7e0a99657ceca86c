// Bytes passed through tmux and GNU screen: what each multiplexer passes on
// to the terminal outside, read as it reads its strings (test_support.h),
// is the bytes the program meant for that terminal.
#include "views/passthrough.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/views/test_support.h"
#include "views/kitty.h"
#include "views/sixel.h"

namespace {

using namespace views;
using namespace view_test;

// The noise keeps either encoding long, so wrapping has to cut it into many pieces, and the fixed
// seed makes the same bytes each time.
std::string noisy_picture(bool sixel) {
    std::mt19937 random(7);
    std::vector<uint8_t> index(300 * 200);
    for (auto& i : index) i = static_cast<uint8_t>(random() % 4);
    return sixel ? encode_sixel({index, 300, 200}, four_colors, 4)
                 : encode_kitty({index, 300, 200}, four_colors, 4);
}

struct passing_case {
    const char* name;
    std::string bytes;
};

// Built on the first call and then shared by the tests. The written lengths put an escape sequence
// on the edge of a 512-byte piece: after 511 letters ESC is byte 512 and its partner byte 513,
// while after 510 both still fit. A different piece length would need different counts here.
const std::vector<passing_case>& passing_cases() {
    static const std::vector<passing_case> cases = {
        {"the queries", std::string(kitty_graphics_query) + "\x1b[14t\x1b[16t\x1b[c"},
        {"one byte", "x"},
        {"ESC \\ across the end of a piece", std::string(511, 'a') + "\x1b\\" + "\x1b[c"},
        {"ESC \\ at the end of a piece", std::string(510, 'a') + "\x1b\\" + "b"},
        {"ESC P across the end of a piece", std::string(511, 'a') + "\x1bPq#0!9~\x1b\\"},
        {"a piece's length of bytes without an escape", std::string(screen_piece, 'a')},
        {"a sixel image of many pieces", noisy_picture(true)},
        {"kitty's commands, each ended by ESC \\", noisy_picture(false)},
    };
    return cases;
}

TEST(passthrough, tmux_passes_on_the_bytes_as_they_were) {
    for (const passing_case& c : passing_cases()) {
        SCOPED_TRACE(c.name);
        const std::string wrapped = passed_through(multiplexer::tmux, c.bytes);
        // The frame is checked by itself, and the comparison below then undoes the wrapping to
        // check what lies inside.
        EXPECT_TRUE(wrapped.starts_with("\x1bPtmux;"));
        EXPECT_TRUE(wrapped.ends_with("\x1b\\"));
        EXPECT_EQ(passed_on_by_tmux(wrapped), c.bytes);
    }
}

TEST(passthrough, gnu_screen_passes_on_the_bytes_as_they_were_in_strings_it_keeps_whole) {
    for (const passing_case& c : passing_cases()) {
        SCOPED_TRACE(c.name);
        const std::string wrapped = passed_through(multiplexer::gnu_screen, c.bytes);
        // Starts at -1 so that the check for 0 fails if the helper never sets it.
        int too_long = -1;
        EXPECT_EQ(passed_on_by_screen(wrapped, &too_long), c.bytes);
        EXPECT_EQ(too_long, 0);
        // Nothing outside the strings, which screen would show as text.
        size_t outside = 0;
        for (size_t at = 0; at < wrapped.size();) {
            if (!wrapped.substr(at).starts_with("\x1bP")) {
                ++outside;
                ++at;
                continue;
            }
            const size_t end = wrapped.find("\x1b\\", at + 2);
            // Must stop the test here: npos + 2 wraps round to 1, and the walk would start over
            // without end.
            ASSERT_NE(end, std::string::npos);
            at = end + 2;
        }
        EXPECT_EQ(outside, 0u);
    }
    // The reference does see a string too long for screen.
    int too_long = 0;
    // Without this, a helper that never noticed long strings would let the zero counts above pass
    // for nothing.
    EXPECT_EQ(passed_on_by_screen("\x1bP" + std::string(768, 'a') + "\x1b\\", &too_long), "");
    EXPECT_EQ(too_long, 1);
}

TEST(passthrough, outside_a_multiplexer_the_bytes_are_unchanged) {
    for (const passing_case& c : passing_cases())
        EXPECT_EQ(passed_through(multiplexer::none, c.bytes), c.bytes) << c.name;
}

}  // namespace
