// Reading the terminal's answers: the replies split apart, the device
// attributes and the text area's size read, every reply handed to the
// protocols' readers.
#include "views/terminal_answers.h"

#include <algorithm>

namespace views {

namespace {

constexpr char escape = '\x1b';
constexpr std::string_view string_terminator = "\x1b\\";
constexpr char bell = '\a';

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
// "ESC [ ..." at the start of bytes. Bytes that are neither digits, ";" nor
// a final byte are passed over.
void read_control_sequence(std::string_view bytes, terminal_reply& r) {
    size_t at = 2;  // ESC [
    if (at < bytes.size() && bytes[at] == '?') {
        r.private_marker = true;
        ++at;
    }
    while (at < bytes.size()) {
        const char ch = bytes[at];
        if (ch >= '0' && ch <= '9') {
            r.parameters.push_back(read_number(bytes, at));
        } else if (ch == ';') {
            ++at;
        } else if (ch >= 0x40 && ch <= 0x7e) {
            r.final = ch;
            r.length = at + 1;
            return;
        } else {
            ++at;
        }
    }
    r.cut_off = true;
    r.length = bytes.size();
}

// The body of the string at the start of bytes, up to its terminator (for
// an OSC also a bell, whichever comes first).
void read_string(std::string_view bytes, terminal_reply& r) {
    size_t end = bytes.find(string_terminator, 2);
    size_t terminator = string_terminator.size();
    if (r.kind == reply_kind::system_command) {
        const size_t bell_at = bytes.find(bell, 2);
        if (bell_at < end) {
            end = bell_at;
            terminator = 1;
        }
    }
    if (end == std::string_view::npos) {
        r.body = bytes.substr(2);
        r.cut_off = true;
        r.length = bytes.size();
        return;
    }
    r.body = bytes.substr(2, end - 2);
    r.length = end + terminator;
}

// The answers every terminal gives, read here: true when the reply is one.
bool read_common_answer(const terminal_reply& r, terminal_answers& a) {
    if (r.kind != reply_kind::control_sequence) return false;
    if (r.private_marker && r.final == 'c') {
        a.attributes = true;
        return true;
    }
    if (r.final != 't' || r.parameters.empty()) return false;
    const std::vector<int>& p = r.parameters;
    if (!r.private_marker && p.size() == 3 && p[0] == 4 && p[1] > 0 && p[2] > 0) {
        a.pixel_height = p[1];
        a.pixel_width = p[2];
    }
    if (!r.private_marker && p.size() == 3 && p[0] == 6 && p[1] > 0 && p[2] > 0) {
        a.cell_height = p[1];
        a.cell_width = p[2];
    }
    return true;
}

// Hands the reply to the common reading and to every reader; true when one
// of them takes it as an answer.
bool hand_on(const terminal_reply& r, std::span<const answer_reader> readers, terminal_answers& a) {
    bool taken = read_common_answer(r, a);
    for (size_t i = 0; i < readers.size() && i < a.protocols.size(); ++i)
        if (readers[i] != nullptr && readers[i](r, a.protocols[i])) taken = true;
    return taken;
}

}  // namespace

bool read_reply(std::string_view bytes, terminal_reply& reply) {
    reply = terminal_reply{};
    if (bytes.size() < 2 || bytes[0] != escape) return false;
    switch (bytes[1]) {
    case '[':
        reply.kind = reply_kind::control_sequence;
        read_control_sequence(bytes, reply);
        return true;
    case 'P':
        reply.kind = reply_kind::device_control;
        break;
    case '_':
        reply.kind = reply_kind::program_command;
        break;
    case ']':
        reply.kind = reply_kind::system_command;
        break;
    default:
        return false;
    }
    read_string(bytes, reply);
    return true;
}

// A control sequence is passed over whole, an answer or not (a key's own
// sequence); one cut off ends the reading. A string nobody takes may be
// keys (Alt and a key send ESC and the key): only its ESC is passed over.
terminal_answers parse_terminal_answers(std::string_view bytes,
                                        std::span<const answer_reader> readers) {
    terminal_answers a;
    terminal_reply r;
    for (size_t at = 0; at + 1 < bytes.size();) {
        if (bytes[at] != escape || !read_reply(bytes.substr(at), r)) {
            ++at;
            continue;
        }
        if (r.kind == reply_kind::control_sequence) {
            if (r.cut_off) break;
            const bool had_attributes = a.attributes;
            hand_on(r, readers, a);
            if (!had_attributes && a.attributes) a.attributes_end = at + r.length;
        } else if (!hand_on(r, readers, a)) {
            ++at;
            continue;
        } else if (r.cut_off) {
            break;
        }
        at += r.length;
    }
    return a;
}

size_t terminal_answer_length(std::string_view bytes, std::span<const answer_reader> readers) {
    terminal_reply r;
    if (!read_reply(bytes, r)) return 0;
    if (r.kind == reply_kind::control_sequence && r.cut_off) return 0;
    terminal_answers scratch;
    return hand_on(r, readers, scratch) ? r.length : 0;
}

}  // namespace views
