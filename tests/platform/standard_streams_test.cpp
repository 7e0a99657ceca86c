// What a run writes to its standard output and standard error: the
// console's text-mode bytes exactly, on every end; nothing of the graphics
// screen; a view's own output in its place; notes unless turned off.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "host/messages.h"
#include "platform/pc.h"
#include "platform/view.h"
#include "tests/platform/process_fixture.h"

namespace {

class standard_streams : public process_test::process {};

TEST_F(standard_streams, text_output_reaches_standard_output_exactly_also_on_an_error_end) {
    ::testing::internal::CaptureStdout();
    int status = run([](int, char**) {
        platform::console_write("KURVO version 2.0, interface version 2.0 for IBM PC \n");
        std::string big(40000, 'b');
        platform::console_write(big);
        platform::console_printf("file %s not found\n", "x.dat");
        platform::exit_program(1);
    });
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "KURVO version 2.0, interface version 2.0 for IBM PC \n" +
                       std::string(40000, 'b') + "file x.dat not found\n");
}

TEST_F(standard_streams, graphics_mode_text_is_drawn_not_printed) {
    ::testing::internal::CaptureStdout();
    run([](int, char**) {
        platform::console_write("a");
        platform::set_video_mode(6);
        platform::console_write("invalid viewport\n");
        platform::set_video_mode(3);
        platform::console_write("b");
    });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "ab");
}

// A view that writes to the standard output itself, as a terminal view does.
constexpr platform::view writing_view{"writing",
                                      [](int16_t) { return ::write(1, "[open]", 6) == 6; },
                                      [](const platform::screen_image&) {
                                          return static_cast<int>(::write(1, "[key]", 5)) - 5 + 'k';
                                      },
                                      [] { (void)!::write(1, "[close]", 7); }};

TEST_F(standard_streams, console_text_and_a_views_own_output_keep_their_order) {
    ::testing::internal::CaptureStdout();
    run([](int, char**) {
        platform::attach_view(&writing_view);
        platform::console_write("banner\n");
        platform::set_video_mode(6);
        platform::read_key_with_echo();
        platform::set_video_mode(3);
        platform::console_write("after\n");
    });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "banner\n[open][key][close]after\n");
}

// Notes are the platform's own lines on standard error; KURVO_NOTES=off
// silences them, and nothing of them reaches the console.
TEST_F(standard_streams, notes_go_to_standard_error_unless_turned_off) {
    struct notes_case {
        const char* setting;  // nullptr: unset
        bool shown;
    };
    const notes_case cases[] = {
        {nullptr, true}, {"off", false}, {"on", true}, {"", true}, {"OFF", true}};
    for (const notes_case& c : cases) {
        if (c.setting != nullptr)
            ::setenv("KURVO_NOTES", c.setting, 1);
        else
            ::unsetenv("KURVO_NOTES");
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run([](int, char**) {
                      platform::console_write("console\n");
                      EXPECT_EQ(host::notes_on(),
                                std::getenv("KURVO_NOTES") == nullptr ||
                                    std::string(std::getenv("KURVO_NOTES")) != "off");
                      host::write_note("a note");
                  }),
                  0);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "console\n");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.shown ? "kurvo: a note\n" : "")
            << (c.setting != nullptr ? c.setting : "unset");
    }
    ::unsetenv("KURVO_NOTES");
}

}  // namespace
