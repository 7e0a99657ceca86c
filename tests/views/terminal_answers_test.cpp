// Reading the terminal's answers to the queries: the replies split apart,
// and each handed to the protocol that asked.
#include "views/terminal_answers.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "views/terminal_protocols.h"

namespace {

using namespace views;

// What the answers said about the row of that name.
const protocol_answer& about(std::string_view name, const terminal_answers& a) {
    for (const terminal_protocol& p : terminal_protocols)
        if (p.name == name) return answer_about(p, a);
    ADD_FAILURE() << "no protocol " << name;
    return a.protocols[0];
}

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
        EXPECT_EQ(about("kitty", a).shown, c.kitty);
        EXPECT_EQ(a.attributes, c.attributes);
        EXPECT_EQ(about("sixel", a).shown, c.sixel);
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
        EXPECT_EQ(about("sixel", a).largest.width, c.width);
        EXPECT_EQ(about("sixel", a).largest.height, c.height);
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

TEST(terminal_answers, replies_are_split_into_control_sequences_and_strings) {
    struct reply_case {
        const char* bytes;
        bool reply;
        reply_kind kind;
        const char* body;  // a string's
        size_t length;
        bool cut_off;
    };
    const reply_case cases[] = {
        {"\x1b[?62;4cx", true, reply_kind::control_sequence, "", 8, false},
        {"\x1b[?62;4", true, reply_kind::control_sequence, "", 7, true},
        // XTGETTCAP and DECRQSS answers.
        {"\x1bP1+r524742=382F382F38\x1b\\x", true, reply_kind::device_control,
         "1+r524742=382F382F38", 24, false},
        {"\x1bP1$r0m\x1b\\", true, reply_kind::device_control, "1$r0m", 9, false},
        {"\x1bP1+r52", true, reply_kind::device_control, "1+r52", 7, true},
        {"\x1b_Gi=31;OK\x1b\\", true, reply_kind::program_command, "Gi=31;OK", 12, false},
        // An OSC ends at a bell or at the string terminator, whichever is first.
        {"\x1b]11;rgb:0/0/0\a\x1b\\", true, reply_kind::system_command, "11;rgb:0/0/0", 15, false},
        {"\x1b]11;rgb:0/0/0\x1b\\\a", true, reply_kind::system_command, "11;rgb:0/0/0", 16, false},
        {"\x1bOA", false, {}, "", 0, false},  // a key's own sequence
        {"\x1b", false, {}, "", 0, false},
        {"x", false, {}, "", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
        terminal_reply r;
        ASSERT_EQ(read_reply(c.bytes, r), c.reply);
        if (!c.reply) continue;
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.length, c.length);
        EXPECT_EQ(r.cut_off, c.cut_off);
    }
    terminal_reply r;
    ASSERT_TRUE(read_reply("\x1b[?2;0;640;480S", r));
    EXPECT_TRUE(r.private_marker);
    EXPECT_EQ(r.parameters, (std::vector<int>{2, 0, 640, 480}));
    EXPECT_EQ(r.final, 'S');
}

// A protocol that asks XTGETTCAP for a capability: its DCS answer, 1+r when
// the terminal has it, 0+r when not.
bool read_capability_answer(const terminal_reply& r, protocol_answer& answer) {
    if (r.kind != reply_kind::device_control) return false;
    if (!r.body.starts_with("1+r") && !r.body.starts_with("0+r")) return false;
    if (r.body.starts_with("1+r")) answer.shown = true;
    return true;
}

TEST(terminal_answers, a_dcs_answer_goes_to_the_protocol_that_asked) {
    const answer_reader readers[] = {read_kitty_answer, read_capability_answer};
    struct dcs_case {
        const char* bytes;
        bool kitty, capability, attributes;
    };
    const dcs_case cases[] = {
        {"\x1bP1+r536978656c\x1b\\\x1b[?62c", false, true, true},
        {"\x1bP0+r536978656c\x1b\\\x1b[?62c", false, false, true},
        {"\x1b_Gi=31;OK\x1b\\\x1bP1+r536978656c\x1b\\\x1b[?62c", true, true, true},
        // A DECRQSS answer nobody asked for, and Alt-P typed (ESC P): passed
        // over, the device attributes after them still read.
        {"\x1bP1$r0m\x1b\\\x1b[?62c", false, false, true},
        {"\x1bP\x1b[?62c", false, false, true},
        // Cut off: read for what it has said, and nothing after it.
        {"\x1bP1+r53", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
        const terminal_answers a = parse_terminal_answers(c.bytes, readers);
        EXPECT_EQ(a.protocols[0].shown, c.kitty);
        EXPECT_EQ(a.protocols[1].shown, c.capability);
        EXPECT_EQ(a.attributes, c.attributes);
    }
    // The answer the protocol takes is no key; a string nobody takes is.
    const std::string answer = "\x1bP0+r536978656c\x1b\\";
    EXPECT_EQ(terminal_answer_length(answer + "x", readers), answer.size());
    EXPECT_EQ(terminal_answer_length("\x1bP1$r0m\x1b\\x", readers), 0u);
    EXPECT_EQ(terminal_answer_length("\x1bPx", readers), 0u);
}

}  // namespace
