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

// Fills the buffer once; false when nothing more can be had.
bool refill(stream& s) {
    if (s.ended || !s.file.is_open()) {
        s.ended = true;
        return false;
    }
    if (s.capacity < read_chunk) {
        s.buffer.reset(new uint8_t[read_chunk]);
        s.capacity = read_chunk;
    }
    // A person at the terminal sees what was written before being asked.
    if (s.terminal) flush_console();
    long n;
    do {
        n = host::read(s.file, s.buffer.get(), s.capacity);
    } while (n == host::read_interrupted);
    if (n <= 0) {
        s.ended = true;
        s.pos = s.len = 0;
        return false;
    }
    s.pos = 0;
    s.len = static_cast<std::size_t>(n);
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

bool more_input(stream* s) {
    if (s == nullptr) return false;
    // Everything before pos has been taken, so a refill loses nothing.
    if (s->pos == s->len && (s->terminal || !refill(*s))) return false;
    for (std::size_t k = s->pos; k < s->len; ++k) {
        const uint8_t c = s->buffer[k];
        if (c == ctrl_z) return false;
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return true;
    }
    return true;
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
