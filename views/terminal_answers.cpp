// Reading the terminal's answers.
#include "views/terminal_answers.h"

#include <algorithm>
#include <vector>

namespace views {

namespace {

// Reads a decimal number at bytes[at], moving at past it; saturates at a
// million, far above any real answer; -1 when there is no digit.
int read_number(std::string_view bytes, size_t& at) {
    if (at >= bytes.size() || bytes[at] < '0' || bytes[at] > '9') return -1;
    int n = 0;
    for (; at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9'; ++at)
        n = std::min(1000000, n * 10 + (bytes[at] - '0'));
    return n;
}

// The parameters and final byte of the control sequence "ESC [ ? ..." or
// "ESC [ ..." starting at bytes[at]; false when it is cut off.
struct control_sequence {
    bool private_marker = false;
    std::vector<int> parameters;
    char final = 0;
    size_t end = 0;  // index after the final byte
};

bool read_control_sequence(std::string_view bytes, size_t at, control_sequence& cs) {
    at += 2;  // ESC [
    if (at < bytes.size() && bytes[at] == '?') {
        cs.private_marker = true;
        ++at;
    }
    while (at < bytes.size()) {
        const char ch = bytes[at];
        if (ch >= '0' && ch <= '9') {
            cs.parameters.push_back(read_number(bytes, at));
        } else if (ch == ';') {
            ++at;
        } else if (ch >= 0x40 && ch <= 0x7e) {
            cs.final = ch;
            cs.end = at + 1;
            return true;
        } else {
            ++at;
        }
    }
    return false;
}

}  // namespace

terminal_answers parse_terminal_answers(std::string_view bytes) {
    terminal_answers a;
    for (size_t at = 0; at + 1 < bytes.size();) {
        if (bytes[at] != '\x1b') {
            ++at;
            continue;
        }
        if (bytes[at + 1] == '_' && at + 2 < bytes.size() && bytes[at + 2] == 'G') {
            // Kitty's answer: ESC _ G keys ; message ESC backslash.
            const size_t end = bytes.find("\x1b\\", at + 3);
            const std::string_view body = bytes.substr(
                at + 3, end == std::string_view::npos ? std::string_view::npos : end - (at + 3));
            const size_t semi = body.find(';');
            if (semi != std::string_view::npos && body.substr(semi + 1, 2) == "OK") a.kitty = true;
            if (end == std::string_view::npos) break;
            at = end + 2;
        } else if (bytes[at + 1] == '[') {
            control_sequence cs;
            if (!read_control_sequence(bytes, at, cs)) break;
            if (cs.private_marker && cs.final == 'c') {
                a.attributes = true;
                // The first parameter is the terminal class; the rest are
                // the features, 4 being sixel graphics.
                for (size_t i = 1; i < cs.parameters.size(); ++i)
                    if (cs.parameters[i] == 4) a.sixel = true;
            } else if (cs.private_marker && cs.final == 'S' && cs.parameters.size() == 4 &&
                       cs.parameters[0] == 2 && cs.parameters[1] == 0 && cs.parameters[2] > 0 &&
                       cs.parameters[3] > 0) {
                // Sixel geometry (2), read successfully (0): width ; height.
                a.sixel_width = cs.parameters[2];
                a.sixel_height = cs.parameters[3];
            } else if (!cs.private_marker && cs.final == 't' && cs.parameters.size() == 3 &&
                       cs.parameters[0] == 4 && cs.parameters[1] > 0 && cs.parameters[2] > 0) {
                a.pixel_height = cs.parameters[1];
                a.pixel_width = cs.parameters[2];
            }
            at = cs.end;
        } else {
            ++at;
        }
    }
    return a;
}

size_t terminal_answer_length(std::string_view bytes) {
    if (bytes.size() < 3 || bytes[0] != '\x1b') return 0;
    if (bytes[1] == '_' && bytes[2] == 'G') {
        const size_t end = bytes.find("\x1b\\", 3);
        return end == std::string_view::npos ? bytes.size() : end + 2;
    }
    if (bytes[1] != '[') return 0;
    control_sequence cs;
    if (!read_control_sequence(bytes, 0, cs)) return 0;
    const bool answer = (cs.private_marker && (cs.final == 'c' || cs.final == 'S')) ||
                        (cs.final == 't' && !cs.parameters.empty());
    return answer ? cs.end : 0;
}

}  // namespace views
