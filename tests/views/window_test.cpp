// The window view under a virtual X server: the window's pixels read back
// and compared with the screen scaled by hand, keys sent to it, the window
// closed and resized.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/pc.h"
#include "views/views.h"
#include "tests/support/frame_picture.h"
#include "tests/views/test_support.h"
#include "tests/views/x_server.h"

namespace {

using namespace view_test;
using clock_type = std::chrono::steady_clock;

// ------------------------------------------------------------- the program

int16_t run_mode = 4;

// Graphics mode with the busy screen written into video memory by hand,
// one key wait, text mode, and the key read printed; then, in text mode, a
// wait for the test to let the program end (a key from standard input), so
// that the test sees the window go while the program still runs.
void key_waits(int, char**) {
    platform::set_video_mode(run_mode);
    paint_busy_screen(run_mode);
    const int key = platform::read_key_with_echo();
    platform::set_video_mode(3);
    platform::console_printf("key %d\n", key);
    platform::read_key_with_echo();
}

// Graphics mode with the window shown; at a byte from standard input the
// views are reset, which must close the window while the program stays in
// graphics mode; then a wait for the test to let the program end (the end
// of standard input).
void reset_on_request(int, char**) {
    platform::set_video_mode(run_mode);
    char byte;
    if (::read(0, &byte, 1) != 1) return;
    views::testing::reset();
    // Straight to the standard output: the console draws in graphics mode.
    if (::write(1, "reset\n", 6) != 6) return;
    while (::read(0, &byte, 1) > 0) {}
}

class window_view : public x_server_suite {
protected:
    void SetUp() override {
        if (::dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_LOCAL) == nullptr)
            GTEST_SKIP() << "SDL2 is not installed";
        if (server_->display_number < 0) GTEST_SKIP() << server_->why_not;
        display_ = open_display(server_->name());
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
        if (in_ >= 0) ::close(in_);
        close_display(display_);
    }

    // Runs a program above in a child process with the window view.
    void start(int16_t mode, void (*entry)(int, char**) = key_waits) {
        if (out_ >= 0) ::close(out_);
        int out_fds[2], in_fds[2];
        ASSERT_EQ(::pipe(out_fds), 0);
        ASSERT_EQ(::pipe(in_fds), 0);
        const std::string name = server_->name();
        child_ = ::fork();
        ASSERT_GE(child_, 0);
        if (child_ == 0) {
            ::dup2(out_fds[1], 1);
            ::dup2(in_fds[0], 0);
            for (int fd : {out_fds[0], out_fds[1], in_fds[0], in_fds[1]}) ::close(fd);
            ::setenv("DISPLAY", name.c_str(), 1);
            ::setenv("KURVO_DISPLAY", "window", 1);
            ::unsetenv("WAYLAND_DISPLAY");
            ::unsetenv("KURVO_SNAPSHOT");
            ::unsetenv("KURVO_TRANSCRIPT");
            run_mode = mode;
            char program[] = "kurvo";
            char* argv[] = {program, nullptr};
            ::_exit(platform::run_program(1, argv, entry,
                                          views::view_from_setting(std::getenv("KURVO_DISPLAY"))));
        }
        ::close(out_fds[1]);
        ::close(in_fds[0]);
        out_ = out_fds[0];
        in_ = in_fds[1];
    }

    // What the program printed once it is back in text mode (waiting at
    // most 10 seconds for it); by then its window must have gone, while the
    // program still runs. Then the program is let end.
    std::string finish() {
        const auto deadline = clock_type::now() + std::chrono::seconds(10);
        const std::string out = read_line_before(out_, deadline);
        EXPECT_TRUE(wait_for_no_window(display_, "KURVO")) << "the window stayed in text mode";
        EXPECT_EQ(::waitpid(child_, nullptr, WNOHANG), 0) << "the program had ended already";
        ::close(in_);
        in_ = -1;
        while (::waitpid(child_, nullptr, WNOHANG) != child_) {
            if (clock_type::now() >= deadline) {
                ::kill(child_, SIGKILL);
                ::waitpid(child_, nullptr, 0);
                ADD_FAILURE() << "the program did not end";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        child_ = -1;
        return out;
    }

    x_display display_ = nullptr;
    pid_t child_ = -1;
    int out_ = -1;
    int in_ = -1;
};

// The window's pixels expected for the busy screen at a whole scale,
// centred in width x height with black around it.
std::vector<rgb> expected_window(int screen_width, int scale, int width, int height) {
    const platform::screen_image s = busy_screen(screen_width);
    const int cell_w = scale, cell_h = screen_width > 320 ? 2 * scale : scale;
    const int left = (width - s.width * cell_w) / 2, top = (height - s.height * cell_h) / 2;
    std::vector<rgb> out(static_cast<size_t>(width) * height, rgb{0, 0, 0});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int sx = x - left, sy = y - top;
            if (sx < 0 || sy < 0 || sx >= s.width * cell_w || sy >= s.height * cell_h) continue;
            out[static_cast<size_t>(y) * width + x] =
                s.palette[s.index[static_cast<size_t>(sy / cell_h) * s.width + sx / cell_w]];
        }
    return out;
}

// The window's pixels expected for the busy screen fitted into width x
// height: the largest picture at 16:10 that fits, centred, each of its
// pixels the screen pixel under its centre where enlarged, the highest of
// those it stands for where shrunk.
std::vector<rgb> fitted_window(int screen_width, int width, int height) {
    const platform::screen_image s = busy_screen(screen_width);
    const int w = std::min(width, height * 16 / 10), h = std::min(height, width * 10 / 16);
    const int left = (width - w) / 2, top = (height - h) / 2;
    const std::vector<uint8_t> shrunk = shrunk_reference(s, w, h);
    std::vector<rgb> out(static_cast<size_t>(width) * height, rgb{0, 0, 0});
    for (int ty = 0; ty < h; ++ty)
        for (int tx = 0; tx < w; ++tx)
            out[static_cast<size_t>(top + ty) * width + left + tx] =
                s.palette[shrunk[static_cast<size_t>(ty) * w + tx]];
    return out;
}

struct window_case {
    int16_t mode;
    int width, height;  // the window on a 1280x1024 desktop
    int scale;
};

// The largest whole scale, at most 4, that fits three quarters of the
// desktop (960 x 768): 3 for 320 x 200, 1 for 640 x 400.
constexpr window_case window_cases[] = {{4, 960, 600, 3}, {6, 640, 400, 1}};

TEST_F(window_view, shows_the_screen_scaled_and_takes_a_key) {
    for (const auto& c : window_cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        start(c.mode);
        const x_window w = wait_for_window(display_, "KURVO");
        ASSERT_NE(w, 0u) << "no window titled KURVO";
        const auto want =
            expected_window(support::screen_width(c.mode), c.scale, c.width, c.height);
        const window_pixels got = wait_for_pixels(display_, w, want, c.width, c.height);
        EXPECT_EQ(got.width, c.width);
        EXPECT_EQ(got.height, c.height);
        EXPECT_EQ(got.wrong, 0) << "first wrong pixel at " << got.first_wrong_x << ","
                                << got.first_wrong_y;
        ASSERT_TRUE(send_key(server_->name(), w, "x"));
        // The window closes when graphics mode ends (finish checks).
        EXPECT_NE(finish().find("key 120\n"), std::string::npos);
    }
}

TEST_F(window_view, shift_and_enter_arrive_as_the_pc_reads_them) {
    struct key_case {
        const char* keys;  // xdotool's key names
        const char* printed;
    };
    constexpr key_case cases[] = {
        {"shift+a", "key 65\n"},
        {"Return", "key 13\n"},
        {"Escape", "key 27\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        start(4);
        const x_window w = wait_for_window(display_, "KURVO");
        ASSERT_NE(w, 0u);
        wait_for_pixels(display_, w, expected_window(320, 3, 960, 600), 960, 600);
        ASSERT_TRUE(send_key(server_->name(), w, c.keys));
        EXPECT_NE(finish().find(c.printed), std::string::npos);
    }
}

TEST_F(window_view, ctrl_c_in_the_window_interrupts_the_program) {
    start(4);
    const x_window w = wait_for_window(display_, "KURVO");
    ASSERT_NE(w, 0u);
    wait_for_pixels(display_, w, expected_window(320, 3, 960, 600), 960, 600);
    ASSERT_TRUE(send_key(server_->name(), w, "ctrl+c"));
    int status = 0;
    const auto deadline = clock_type::now() + std::chrono::seconds(10);
    while (::waitpid(child_, &status, WNOHANG) != child_) {
        ASSERT_LT(clock_type::now(), deadline) << "the program went on";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    child_ = -1;
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGINT);
}

TEST_F(window_view, closing_the_window_answers_the_wait) {
    start(4);
    const x_window w = wait_for_window(display_, "KURVO");
    ASSERT_NE(w, 0u);
    wait_for_pixels(display_, w, expected_window(320, 3, 960, 600), 960, 600);
    ask_to_close(display_, w);
    // The wait ends without a key, and the run ends normally.
    EXPECT_NE(finish().find("key -1\n"), std::string::npos);
}

TEST_F(window_view, reset_for_test_closes_the_window) {
    start(4, reset_on_request);
    const x_window w = wait_for_window(display_, "KURVO");
    ASSERT_NE(w, 0u);
    ASSERT_EQ(::write(in_, "r", 1), 1);
    // The window has gone while the program still runs (finish checks).
    EXPECT_NE(finish().find("reset\n"), std::string::npos);
}

TEST_F(window_view, resizing_redraws_the_screen_filling_the_window) {
    // At the screen's proportions, as large as the window holds: each
    // screen pixel a block of whole window pixels (3 or 4 across at 3.125
    // times), the same blocks at a whole scale.
    struct resize_case {
        int width, height, scale;  // scale 0: not a whole scale
    };
    constexpr resize_case cases[] = {
        {1000, 700, 0},   // 1000 x 625, a border of 37 and 38 above and below
        {700, 1000, 0},   // 700 x 437 across, centred down
        {1280, 1024, 4},  // the whole desktop: 1280 x 800
        {320, 200, 1},    // just the screen
        {300, 150, 0},    // smaller than the screen: shrunk to 240 x 150, all of it
    };
    start(4);
    const x_window w = wait_for_window(display_, "KURVO");
    ASSERT_NE(w, 0u);
    wait_for_pixels(display_, w, expected_window(320, 3, 960, 600), 960, 600);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        resize_window(display_, w, c.width, c.height);
        const window_pixels got =
            wait_for_pixels(display_, w,
                            c.scale > 0 ? expected_window(320, c.scale, c.width, c.height)
                                        : fitted_window(320, c.width, c.height),
                            c.width, c.height);
        EXPECT_EQ(got.wrong, 0) << "first wrong pixel at " << got.first_wrong_x << ","
                                << got.first_wrong_y;
    }
    ASSERT_TRUE(send_key(server_->name(), w, "x"));
    EXPECT_NE(finish().find("key 120\n"), std::string::npos);
}

TEST_F(window_view, the_640_screen_fills_a_window_of_any_size) {
    // 640 x 400 on display: 500 x 300 shows 480 x 300 of it, 400 x 400
    // shows 400 x 250, each with every one-pixel line; 1279 x 799 shows
    // 1278 x 799, each screen pixel 2 window pixels across but for one
    // column of 1, and 3 or 4 down.
    start(6);
    const x_window w = wait_for_window(display_, "KURVO");
    ASSERT_NE(w, 0u);
    wait_for_pixels(display_, w, expected_window(640, 1, 640, 400), 640, 400);
    for (const auto& [width, height] :
         {std::pair{500, 300}, std::pair{400, 400}, std::pair{1279, 799}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        resize_window(display_, w, width, height);
        const window_pixels got =
            wait_for_pixels(display_, w, fitted_window(640, width, height), width, height);
        EXPECT_EQ(got.wrong, 0) << "first wrong pixel at " << got.first_wrong_x << ","
                                << got.first_wrong_y;
    }
    ASSERT_TRUE(send_key(server_->name(), w, "x"));
    EXPECT_NE(finish().find("key 120\n"), std::string::npos);
}

}  // namespace
