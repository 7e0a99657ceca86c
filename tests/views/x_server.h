// A virtual X server for the window tests, and what they do with it: find a
// window by its title, read its pixels, type into it, ask it to close.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/views/test_support.h"

namespace view_test {

// Xlib's handles, kept opaque here so that Xlib's macros stay out of the
// tests.
using x_display = void*;  // Display*
using x_window = unsigned long;

x_display open_display(const std::string& name);
void close_display(x_display display);
void resize_window(x_display display, x_window window, int width, int height);

struct x_server {
    int display_number = -1;  // -1: not running, see why_not
    int pid = -1;
    std::string why_not;
    std::string name() const { return ":" + std::to_string(display_number); }
};

// Starts Xvfb on a display number it chooses itself (a 1280x1024 screen of
// 24 bits), waiting at most 10 seconds for it.
x_server start_x_server();
void stop_x_server(x_server& server);

// The top-level window with this title, 0 for none; wait_for_window waits
// at most 10 seconds for it to be mapped.
x_window find_window(x_display display, const char* title);
x_window wait_for_window(x_display display, const char* title);
// True once no window has this title (waiting at most 10 seconds).
bool wait_for_no_window(x_display display, const char* title);

struct window_pixels {
    int width = 0, height = 0;
    std::vector<rgb> pixels;
    int wrong = -1;  // pixels unlike the expected ones
    int first_wrong_x = -1, first_wrong_y = -1;
};

// The window's pixels, read again until they are the expected ones (the
// window may still be drawing or resizing) or 10 seconds have passed.
window_pixels wait_for_pixels(x_display display, x_window window, const std::vector<rgb>& expected,
                              int width, int height);

// The window's pixels once anything in it is not black (waiting at most 10
// seconds): the screen drawn at a key wait, which arrives whole.
window_pixels wait_for_picture(x_display display, x_window window);

// Types keys (xdotool's names, e.g. "x", "shift+a", "Return") into the
// window; false when xdotool is missing or failed.
bool send_key(const std::string& display_name, x_window window, const char* keys);

// Asks the window to close, as a window manager's close button does.
void ask_to_close(x_display display, x_window window);

// A test suite sharing one virtual X server, started before its first test
// and stopped after its last.
class x_server_suite : public testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new x_server(start_x_server()); }
    static void TearDownTestSuite() {
        stop_x_server(*server_);
        delete server_;
        server_ = nullptr;
    }
    static x_server* server_;
};

}  // namespace view_test
