// Input streams with DOS text semantics over the host's files, and the
// keyboard.
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "host/files.h"
#include "host/outputs.h"
#include "host/terminal.h"
#include "platform/machine.h"
#include "platform/pc.h"

namespace platform {

namespace {

constexpr std::size_t read_chunk = 65536;
constexpr uint8_t ctrl_z = 0x1A;
constexpr const char* console_device_name = "/dev/con";

void close_stream(stream& s) { host::close(s.file); }

void init_stream(stream& s, host::file f, bool keyboard) {
    s.file = f;
    s.keyboard = keyboard;
    s.terminal = host::is_terminal(f);
    s.ended = false;
    s.pos = 0;
    s.len = 0;
}

// Gives the buffer room for a whole read chunk, keeping what it holds.
void make_room(stream& s) {
    if (s.capacity >= read_chunk) return;
    std::unique_ptr<uint8_t[]> larger(new uint8_t[read_chunk]);
    if (s.len > 0) std::memcpy(larger.get(), s.buffer.get(), s.len);
    s.buffer = std::move(larger);
    s.capacity = read_chunk;
}

// Reads once into the buffer from byte `at` on, as much as fits, and makes
// the buffered bytes end after it; at the end of the file (or an error)
// marks the stream ended, leaves the buffer as it was and returns false.
bool read_into(stream& s, std::size_t at) {
    long n;
    do {
        n = host::read(s.file, s.buffer.get() + at, s.capacity - at);
    } while (n == host::read_interrupted);
    if (n <= 0) {
        s.ended = true;
        return false;
    }
    s.len = at + static_cast<std::size_t>(n);
    return true;
}

// Fills the buffer once; false when nothing more can be had.
bool refill(stream& s) {
    if (s.ended || !s.file.is_open()) {
        s.ended = true;
        return false;
    }
    make_room(s);
    // A person at the terminal sees what was written before being asked.
    if (s.terminal) flush_console();
    // At the end the buffer keeps what was read last, all of it taken
    // (pos == len), for a look back at the last line.
    if (!read_into(s, 0)) return false;
    s.pos = 0;
    return true;
}

// Ctrl-Z ends the input: the rest of what is buffered, and everything
// after it, is never read.
void end_input(stream& s) {
    s.ended = true;
    s.pos = s.len = 0;
}

// ---------------------------------------------------------------- keyboard

// One key from a stream that stands for the keyboard: what is already
// buffered first; on a terminal a single key press; otherwise the next byte.
int raw_key(stream& s) {
    if (s.pos < s.len) return s.buffer[s.pos++];
    if (s.ended || !s.file.is_open()) return -1;
    bool raw = s.terminal && host::hold_terminal(host::terminal_holder::keyboard, s.file,
                                                 host::key_mode::single_keys);
    bool got = refill(s);
    if (raw) host::release_terminal(host::terminal_holder::keyboard);
    return got ? s.buffer[s.pos++] : -1;
}

}  // namespace

void close_files() {
    host::release_terminal(host::terminal_holder::keyboard);
    for (auto& s : machine.opened_streams) close_stream(*s);
    machine.opened_streams.clear();
}

void reset_files(bool from_process) {
    init_stream(machine.standard_input, from_process ? host::standard_input() : host::file{}, true);
    machine.console_device_path.clear();
    machine.console_device_present = from_process;
}

int key_from_keyboard() {
    if (machine.test_keyboard) {
        if (machine.next_key >= machine.keys.size()) return -1;
        return static_cast<uint8_t>(machine.keys[machine.next_key++]);
    }
    return raw_key(machine.standard_input);
}

stream* standard_input() { return &machine.standard_input; }

stream* open_file(const char* name) {
    if (name == nullptr) {
        machine.open_error = EINVAL;
        return nullptr;
    }
    const bool console = std::strcmp(name, console_device_name) == 0;
    int error = 0;
    host::file f;
    if (console && !machine.test_keyboard) {
        if (machine.console_device_present)
            f = host::open_controlling_terminal(host::access::read, error);
        else
            error = ENXIO;
    } else if (console) {
        if (machine.console_device_path.empty())
            error = ENXIO;
        else
            f = host::open_for_reading(machine.console_device_path.c_str(), error);
    } else {
        f = host::open_for_reading(name, error);
    }
    // A file that an output made through a link as the run started was not
    // there to be read.
    if (f.is_open() && host::made_by_outputs(f)) {
        host::close(f);
        error = ENOENT;
    }
    if (!f.is_open()) {
        machine.open_error = error;
        return nullptr;
    }
    host::check_input_file(f, name);
    auto s = std::make_unique<stream>();
    init_stream(*s, f, console);
    machine.opened_streams.push_back(std::move(s));
    return machine.opened_streams.back().get();
}

int last_open_error() { return machine.open_error; }

bool file_exists(const char* name) { return host::file_exists(name); }

bool is_terminal(const stream* s) { return s != nullptr && s->terminal; }

// The lines still in the buffer, as read_line and data input would take
// them, and more from the file where it can be had without waiting: put
// after the bytes the buffer holds, so that nothing is lost and nothing is
// taken.
input_ahead look_ahead(stream* s) {
    if (s == nullptr) return input_ahead::end;
    // What is known of the line being looked at: its first character, a
    // ';', makes it a comment; after a NUL data input sees no more of it.
    bool line_start = true, comment = false, after_nul = false;
    for (std::size_t k = s->pos;; ++k) {
        if (k == s->len) {
            if (s->ended || !s->file.is_open()) return input_ahead::end;
            if (s->terminal) return input_ahead::unknown;
            if (s->pos > 0) {
                std::memmove(s->buffer.get(), s->buffer.get() + s->pos, s->len - s->pos);
                k -= s->pos;
                s->len -= s->pos;
                s->pos = 0;
            }
            make_room(*s);
            if (s->len == s->capacity) return input_ahead::unknown;
            const host::input_wait ready = host::wait_for_input(s->file, 0);
            if (ready != host::input_wait::ready && ready != host::input_wait::hung_up)
                return input_ahead::unknown;
            if (!read_into(*s, s->len)) return input_ahead::end;
        }
        const uint8_t c = s->buffer[k];
        if (c == ctrl_z) return input_ahead::end;
        if (c == '\n') {
            line_start = true;
            comment = after_nul = false;
            continue;
        }
        if (c == '\r') continue;  // dropped by read_line
        if (line_start && c == ';') comment = true;
        line_start = false;
        if (c == '\0') after_nul = true;
        if (!comment && !after_nul && c != ' ' && c != '\t') return input_ahead::data;
    }
}

int read_line(stream* s, char* buffer, int size) {
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    if (s == nullptr || buffer == nullptr || size < 2) return -1;
    // The scan works on local copies of the buffer position: stores into the
    // caller's characters could otherwise alias the stream's fields.
    int count = 0;
    const int limit = size - 1;
    bool line_ended = false;
    while (count < limit && !line_ended) {
        if (s->pos == s->len && !refill(*s)) break;
        const uint8_t* in = s->buffer.get();
        std::size_t pos = s->pos;
        const std::size_t len = s->len;
        while (pos < len && count < limit) {
            uint8_t c = in[pos++];
            if (c > ctrl_z) {  // no line end, carriage return or Ctrl-Z: the usual case
                buffer[count++] = static_cast<char>(c);
                continue;
            }
            if (c == '\r') continue;
            if (c == ctrl_z) {
                end_input(*s);
                buffer[count] = '\0';
                return count == 0 ? -1 : count;
            }
            buffer[count++] = static_cast<char>(c);
            if (c == '\n') {
                line_ended = true;
                break;
            }
        }
        s->pos = pos;
    }
    buffer[count] = '\0';
    return count == 0 ? -1 : count;
}

// What the stream's buffer still holds of what read_line gave: the last
// line (from the line feed before it), or all of it, searched for a
// carriage return that no line feed follows. Looked at only where a note is
// due, so that reading costs nothing more.
bool bare_carriage_return_read(const stream* s, bool last_line) {
    if (s == nullptr || s->buffer == nullptr) return false;
    const uint8_t* bytes = s->buffer.get();
    const std::size_t end = s->pos;
    std::size_t start = 0;
    if (last_line) {
        start = end > 0 && bytes[end - 1] == '\n' ? end - 1 : end;
        while (start > 0 && bytes[start - 1] != '\n') --start;
    }
    for (const uint8_t* at = bytes + start;
         (at = static_cast<const uint8_t*>(std::memchr(at, '\r', end - (at - bytes)))) != nullptr;
         ++at)
        if (at + 1 < bytes + s->len && at[1] != '\n') return true;
    return false;
}

int read_char(stream* s) {
    if (s == nullptr) return -1;
    if (s->keyboard) {
        flush_console();
        if (graphics_mode()) return key_from_view();
    }
    for (;;) {
        int c;
        if (s->keyboard) {
            c = raw_key(*s);
        } else {
            c = (s->pos < s->len || refill(*s)) ? s->buffer[s->pos++] : -1;
        }
        if (c < 0) return -1;
        if (c == ctrl_z) {
            end_input(*s);
            return -1;
        }
        if (c != '\r') return c;
    }
}

namespace testing {

void set_standard_input(std::string_view bytes) {
    stream& s = machine.standard_input;
    init_stream(s, host::file{}, true);
    s.buffer.reset(new uint8_t[bytes.size() + 1]);
    s.capacity = bytes.size() + 1;
    if (!bytes.empty()) std::memcpy(s.buffer.get(), bytes.data(), bytes.size());
    s.len = bytes.size();
}

void set_console_device(const char* path) {
    machine.console_device_path = path != nullptr ? path : "";
}

}  // namespace testing

}  // namespace platform
