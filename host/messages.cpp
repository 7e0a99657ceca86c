// Messages on standard error, notes, and the words shown in them.
#include "host/messages.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "host/files.h"
#include "host/internal.h"
#include "host/process.h"
#include "host/utf8.h"

namespace host {

void write_error(std::string_view message) {
    flush_standard_output();
    // Nowhere left to say it when the standard error fails.
    (void)write_all(standard_error(), message.data(), message.size());
}

void write_note(std::string_view text) {
    if (!record.notes) return;
    if (record.notes_kept) {
        record.kept_notes.append("kurvo: ").append(text) += '\n';
        return;
    }
    std::string line;
    if (record.output_line_open && is_terminal(standard_output()) &&
        is_terminal(standard_error())) {
        line += '\n';
        record.output_line_open = false;  // the note ends the line on the terminal
        record.terminal_line_open = 0;
    }
    line += "kurvo: ";
    line += text;
    line += '\n';
    write_error(line);
}

bool notes_on() { return record.notes; }

void set_notes_on(bool on) { record.notes = on; }

std::string shown(std::string_view word) {
    constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(word.size());
    auto escape = [&](uint8_t b) {
        out += "\\x";
        out += hex[b >> 4];
        out += hex[b & 15];
    };
    for (std::size_t i = 0; i < word.size();) {
        const auto b = static_cast<uint8_t>(word[i]);
        if (b < 0x80) {
            if (b < 0x20 || b == 0x7F)
                escape(b);
            else
                out += static_cast<char>(b);
            ++i;
            continue;
        }
        // A well-formed UTF-8 sequence stays whole, unless it is a C1
        // control (U+0080 to U+009F), which terminals may act on.
        const auto length = static_cast<std::size_t>(utf8_sequence_length(b));
        bool whole = length > 0 && i + length <= word.size();
        for (std::size_t k = 1; whole && k < length; ++k)
            whole = utf8_continues(b, static_cast<int>(k), static_cast<uint8_t>(word[i + k]));
        if (whole && b == 0xC2 && static_cast<uint8_t>(word[i + 1]) < 0xA0) whole = false;
        if (!whole) {
            escape(b);
            ++i;
            continue;
        }
        out.append(word.substr(i, length));
        i += length;
    }
    return out;
}

std::string shown_value(std::string_view value) { return shown(value.substr(0, 200)); }

std::string formatted(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformatted(format, args);
    va_end(args);
    return text;
}

// Most texts fit the buffer on the stack; a longer one is formatted again
// into a string of its length.
std::string vformatted(const char* format, va_list args) {
    char small[512];
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    std::string text;
    if (length >= 0 && static_cast<std::size_t>(length) < sizeof small) {
        text.assign(small, static_cast<std::size_t>(length));
    } else if (length >= 0) {
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    return text;
}

namespace testing {

std::string take_notes() {
    std::string notes;
    notes.swap(record.kept_notes);
    return notes;
}

}  // namespace testing

}  // namespace host
