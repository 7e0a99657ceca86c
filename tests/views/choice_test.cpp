// The choice of view from the KURVO_DISPLAY setting.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "views/views.h"
#include "views/window.h"

namespace {

using platform::view;
using views::view_from_setting;

// Standard output on /dev/null and no display server named, as in CI;
// both put back afterwards. The views start clean. On Windows a console
// program's desktop is there without any setting (unless its window station
// is a service's, which nobody sees): there auto takes the window, and what
// auto gives is checked only without one.
class headless_process : public ::testing::Test {
protected:
    void SetUp() override {
        views::testing::reset();
        fflush(stdout);
        saved_stdout_ = ::dup(1);
        const int null_fd = ::open("/dev/null", O_WRONLY);
        ::dup2(null_fd, 1);
        ::close(null_fd);
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            if (const char* v = std::getenv(name)) saved_env_.push_back({name, v});
            ::unsetenv(name);
        }
    }
    // A window can be shown: on Windows, a desktop people see.
    static bool window_possible() { return views::display_server_named(); }

    void TearDown() override {
        fflush(stdout);
        ::dup2(saved_stdout_, 1);
        ::close(saved_stdout_);
        for (const auto& [name, value] : saved_env_) ::setenv(name.c_str(), value.c_str(), 1);
    }

private:
    int saved_stdout_ = -1;
    std::vector<std::pair<std::string, std::string>> saved_env_;
};

TEST_F(headless_process, each_setting_names_its_view) {
    struct setting_case {
        const char* setting;
        const char* view;  // nullptr: the null view
    };
    constexpr setting_case cases[] = {
        {nullptr, nullptr},   {"", nullptr},      {"auto", nullptr},  {"none", nullptr},
        {"blocks", "blocks"}, {"sixel", "sixel"}, {"kitty", "kitty"}, {"halfblocks", "halfblocks"},
    };
    for (const auto& c : cases) {
        const std::string setting = c.setting != nullptr ? c.setting : "";
        if (window_possible() && (setting.empty() || setting == "auto")) continue;
        ::testing::internal::CaptureStderr();
        const view* v = view_from_setting(c.setting);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        if (c.view == nullptr) {
            EXPECT_EQ(v, nullptr) << (c.setting ? c.setting : "(unset)");
        } else {
            ASSERT_NE(v, nullptr) << c.setting;
            EXPECT_STREQ(v->name, c.view);
        }
    }
}

TEST_F(headless_process, an_unknown_setting_is_reported_and_taken_as_auto) {
    struct unknown_case {
        const char* setting;
        const char* message;
    };
    constexpr unknown_case cases[] = {
        {"x", "kurvo: unknown KURVO_DISPLAY value 'x'; using auto\n"},
        {"Window", "kurvo: unknown KURVO_DISPLAY value 'Window'; using auto\n"},
        // Control characters are not passed on to the terminal.
        {"a\x1b[2Jb", "kurvo: unknown KURVO_DISPLAY value 'a\\x1b[2Jb'; using auto\n"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        const view* v = view_from_setting(c.setting);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
        if (window_possible()) {
            EXPECT_EQ(v, view_from_setting("auto"));
        } else {
            EXPECT_EQ(v, nullptr);  // auto without terminal or display
        }
    }
}

TEST_F(headless_process, auto_with_a_display_server_is_decided_at_open) {
    // Naming a display server makes auto a view that tries the window when
    // graphics mode starts; nothing connects before then.
#ifdef _WIN32
    if (!window_possible()) GTEST_SKIP() << "a window station nobody sees: no window there";
#endif
    ::setenv("DISPLAY", ":12345", 1);
    const view* v = view_from_setting("auto");
    ::unsetenv("DISPLAY");
#if KURVO_WINDOW_VIEW
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->name, "auto");
#else
    EXPECT_EQ(v, nullptr);
#endif
}

}  // namespace
