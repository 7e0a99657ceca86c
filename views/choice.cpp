// Choosing the view from the KURVO_DISPLAY setting.
//
// auto (the default) takes a window when a display server is reachable,
// else the terminal standard output goes to, with the best graphics the
// terminal answers for, else nothing. What needs a display connection or an
// answer from the terminal is found out when graphics mode starts, so that a
// run that never enters graphics mode pays nothing for it.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/view.h"
#include "views/terminal_session.h"
#include "views/views.h"
#include "views/window.h"

namespace views {

using platform::screen_image;
using platform::view;

namespace {

// The view the automatic choice settled on when graphics mode started.
const view* automatic_choice = nullptr;

bool open_automatic(int16_t mode) {
    automatic_choice = nullptr;
    if (window_view() != nullptr && display_server_named() && open_window_quietly(mode)) {
        automatic_choice = window_view();
        return true;
    }
    if (::isatty(1)) {
        const view* terminal = terminal_view(terminal_graphics::best);
        if (terminal->open(mode)) {
            automatic_choice = terminal;
            return true;
        }
    }
    return false;
}

int await_automatic(const screen_image& screen) {
    return automatic_choice != nullptr ? automatic_choice->await_key(screen) : -1;
}

void close_automatic() {
    if (automatic_choice != nullptr) automatic_choice->close();
    automatic_choice = nullptr;
}

constexpr view automatic_view{"auto", open_automatic, await_automatic, close_automatic};

const view* automatic() {
    // Nothing to show the screen on: the null view, decided without any
    // display connection or terminal query.
    const bool window_possible = window_view() != nullptr && display_server_named();
    if (!window_possible && !::isatty(1)) return nullptr;
    return &automatic_view;
}

}  // namespace

const view* view_from_setting(const char* setting) {
    const std::string_view s = setting != nullptr ? setting : "";
    if (s.empty() || s == "auto") return automatic();
    if (s == "none") return nullptr;
    if (s == "window") {
        if (window_view() == nullptr)
            std::fputs("kurvo: this kurvo was built without the window view; using auto\n", stderr);
        else
            return window_view();
        return automatic();
    }
    if (s == "sixel") return terminal_view(terminal_graphics::sixel);
    if (s == "kitty") return terminal_view(terminal_graphics::kitty);
    if (s == "blocks") return terminal_view(terminal_graphics::blocks);
    // The value is shown with control characters as '?', so that it cannot
    // drive the terminal.
    std::string shown(s.substr(0, 200));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    std::fprintf(stderr, "kurvo: unknown KURVO_DISPLAY value '%s'; using auto\n", shown.c_str());
    return automatic();
}

}  // namespace views
