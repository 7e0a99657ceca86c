// Passing bytes through tmux and GNU screen (passthrough.h).
#include "views/passthrough.h"

#include <algorithm>
#include <cstdlib>

namespace views {

namespace {

// Finds from the environment which multiplexer surrounds the program and wraps output in the DCS
// form it passes on. The two calls are separate: the caller hands the multiplexer found to the
// wrapping.
constexpr char escape = '\x1b';

void wrap_for_tmux(std::string_view bytes, std::string& out) {
    out += "\x1bPtmux;";
    for (char c : bytes) {
        if (c == escape) out += c;
        out += c;
    }
    out += "\x1b\\";
}

// Empty input gives no output here, whereas the tmux form still gives an empty wrapper.
void wrap_for_screen(std::string_view bytes, std::string& out) {
    while (!bytes.empty()) {
        size_t n = std::min(bytes.size(), screen_piece);
        const size_t terminator = bytes.substr(0, n + 1).find("\x1b\\");
        if (terminator != std::string_view::npos) n = terminator + 1;
        out += "\x1bP";
        out += bytes.substr(0, n);
        out += "\x1b\\";
        bytes.remove_prefix(n);
    }
}

}  // namespace

multiplexer multiplexer_around() {
    // A variable set to an empty string counts as not set.
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v != nullptr && *v != '\0';
    };
    // Asked before STY and TERM, so tmux wins when several of them match.
    if (set("TMUX")) return multiplexer::tmux;
    if (set("STY")) return multiplexer::gnu_screen;
    const char* term = std::getenv("TERM");
    const std::string_view t = term != nullptr ? term : "";
    if (t.starts_with("tmux")) return multiplexer::tmux;
    if (t.starts_with("screen")) return multiplexer::gnu_screen;
    return multiplexer::none;
}

std::string passed_through(multiplexer around, std::string_view bytes) {
    std::string out;
    switch (around) {
    case multiplexer::tmux:
        wrap_for_tmux(bytes, out);
        break;
    case multiplexer::gnu_screen:
        wrap_for_screen(bytes, out);
        break;
    case multiplexer::none:
        out = bytes;
        break;
    }
    return out;
}

}  // namespace views
