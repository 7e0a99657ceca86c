// The charset the console's text is drawn in: from KURVO_CHARSET or else
// the locale, and a character without a glyph named once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc.h"
#include "tests/platform/process_fixture.h"

namespace {

class charset : public process_test::process {};

// The charset in use, seen from the graphics screen: the micro sign in
// UTF-8 takes one cell under utf-8 and two under cp437.
void cells_of_a_micro_sign(int, char**) {
    platform::set_video_mode(6);
    platform::console_write("µ");
    platform::exit_program(platform::testing::cursor_column());
}

TEST_F(charset, charset_from_the_setting_or_else_the_locale) {
    struct charset_case {
        const char* lc_all;  // nullptr: unset
        const char* lc_ctype;
        const char* lang;
        const char* setting;  // KURVO_CHARSET
        bool utf8;
        const char* message;  // on standard error
    };
    const charset_case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, false, ""},
        {nullptr, nullptr, "C.UTF-8", nullptr, true, ""},
        {nullptr, nullptr, "en_US.utf8", nullptr, true, ""},
        {nullptr, nullptr, "de_DE.UTF-8@euro", nullptr, true, ""},
        {nullptr, nullptr, "de_DE.ISO-8859-1", nullptr, false, ""},
        {nullptr, nullptr, "C", nullptr, false, ""},
        {nullptr, nullptr, "UTF-8", nullptr, false, ""},  // a language, not a character set
        {nullptr, "C", "C.UTF-8", nullptr, false, ""},    // LC_CTYPE before LANG
        {"en_GB.UTF-8", "C", "C", nullptr, true, ""},     // LC_ALL before both
        {"", nullptr, "C.UTF-8", nullptr, true, ""},      // an empty one counts as unset
        {nullptr, nullptr, "C.UTF-8", "cp437", false, ""},
        {nullptr, nullptr, "C", "utf-8", true, ""},
        {nullptr, nullptr, "C", "UTF-8", false,
         "kurvo: unknown KURVO_CHARSET value 'UTF-8'; using cp437\n"},
        {nullptr, nullptr, "C.UTF-8", "latin1", true,
         "kurvo: unknown KURVO_CHARSET value 'latin1'; using utf-8\n"},
    };
    const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG", "KURVO_CHARSET"};
    std::vector<std::pair<std::string, std::string>> kept;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(name)) kept.emplace_back(name, value);
    for (const auto& c : cases) {
        const char* values[] = {c.lc_all, c.lc_ctype, c.lang, c.setting};
        std::string trace;
        for (int i = 0; i < 4; ++i) {
            if (values[i] != nullptr) {
                ::setenv(names[i], values[i], 1);
                trace += std::string(names[i]) + "=" + values[i] + " ";
            } else {
                ::unsetenv(names[i]);
            }
        }
        SCOPED_TRACE(trace);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run(cells_of_a_micro_sign), c.utf8 ? 1 : 2);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
    }
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) ::unsetenv(name);
    for (const auto& [name, value] : kept) ::setenv(name.c_str(), value.c_str(), 1);
}

// A character without a glyph is named in a note the first time it is
// drawn in a run; KURVO_NOTES=off silences the notes.
TEST_F(charset, a_character_without_a_glyph_is_noted_once) {
    for (bool notes : {true, false}) {
        ::setenv("KURVO_CHARSET", "utf-8", 1);
        if (!notes) ::setenv("KURVO_NOTES", "off", 1);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run([](int, char**) {
                      platform::set_video_mode(4);
                      platform::console_write("☃ é ☃ 😀\xC2\x85");
                      platform::set_cursor_position(0, 5, 0);
                      platform::console_write("☃");
                  }),
                  0);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  notes ? "kurvo: U+2603 ☃ has no glyph in code page 437; drawn as ?\n"
                          "kurvo: U+1F600 😀 has no glyph in code page 437; drawn as ?\n"
                          "kurvo: U+0085 \\xc2\\x85 has no glyph in code page 437; drawn as ?\n"
                        : "");
    }
}

}  // namespace
