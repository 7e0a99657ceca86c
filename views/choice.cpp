// Choosing the view from the KURVO_DISPLAY setting.
//
// auto (the default) takes a window when a display server is reachable,
// else the terminal standard output goes to, with the best protocol the
// terminal answers for, else nothing. What needs a display connection or an
// answer from the terminal is found out when graphics mode starts, so that a
// run that never enters graphics mode pays nothing for it.
#include <string>
#include <string_view>

#include "host/files.h"
#include "host/messages.h"
#include "platform/view.h"
#include "views/terminal_protocols.h"
#include "views/terminal_session.h"
#include "views/views.h"
#include "views/window.h"

namespace views {

using platform::screen_image;
using platform::view;

namespace {

// What the automatic view settled on when graphics mode started.
struct automatic_choice {
    const view* chosen = nullptr;  // nullptr until then, and when nothing opened
};

automatic_choice automatic;

bool open_automatic(int16_t mode) {
    automatic.chosen = nullptr;
    if (window_view() != nullptr && display_server_named() && open_window_quietly(mode)) {
        automatic.chosen = window_view();
        return true;
    }
    if (host::is_terminal(host::standard_output())) {
        const view* terminal = best_terminal_view();
        if (terminal->open(mode)) {
            automatic.chosen = terminal;
            return true;
        }
    }
    return false;
}

int await_automatic(const screen_image& screen) {
    return automatic.chosen != nullptr ? automatic.chosen->await_key(screen) : -1;
}

void close_automatic() {
    if (automatic.chosen != nullptr) automatic.chosen->close();
    automatic.chosen = nullptr;
}

constexpr view automatic_view{"auto", open_automatic, await_automatic, close_automatic};

const view* automatic_or_null() {
    // Nothing to show the screen on: the null view, decided without any
    // display connection or terminal query.
    const bool window_possible = window_view() != nullptr && display_server_named();
    if (!window_possible && !host::is_terminal(host::standard_output())) return nullptr;
    return &automatic_view;
}

}  // namespace

const view* view_from_setting(const char* setting) {
    const std::string_view s = setting != nullptr ? setting : "";
    if (s.empty() || s == "auto") return automatic_or_null();
    if (s == "none") return nullptr;
    if (s == "window") {
        if (window_view() != nullptr) return window_view();
        host::write_error("kurvo: this kurvo was built without the window view; using auto\n");
        return automatic_or_null();
    }
    for (const terminal_protocol& protocol : terminal_protocols)
        if (s == protocol.name) return terminal_view(protocol);
    // The value is shown as the other settings' values are, so that it
    // cannot drive the terminal.
    host::write_error("kurvo: unknown KURVO_DISPLAY value '" + host::shown_value(s) +
                      "'; using auto\n");
    return automatic_or_null();
}

void testing::reset() {
    reset_terminal_session();
    reset_window();
    automatic = automatic_choice{};
}

}  // namespace views
