// Files as Win32 handles: opening for reading, reading (a console's keys
// through ReadConsoleInputW), writing, and the console as the controlling
// terminal (CONIN$ with its screen buffer CONOUT$).
#include "host/files.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "host/windows/win32.h"

namespace host {

using win32::file_of;
using win32::handle_of;

namespace {

// A console opened for reading and writing: its input handle, which the
// program holds as the terminal's file, and its screen buffer, where what
// is written to that file goes.
struct console_pair {
    HANDLE input = nullptr;
    HANDLE output = nullptr;
};
console_pair opened_console;

// A high surrogate read as the last unit of a read, waiting for its low
// half.
wchar_t waiting_surrogate = 0;

bool is_standard(HANDLE h) {
    return h == ::GetStdHandle(STD_INPUT_HANDLE) || h == ::GetStdHandle(STD_OUTPUT_HANDLE) ||
           h == ::GetStdHandle(STD_ERROR_HANDLE);
}

// UTF-16 units as UTF-8 into buffer (room for 3 bytes a unit, 4 a pair).
std::size_t put_utf8(const wchar_t* units, std::size_t count, char* buffer) {
    std::wstring text;
    if (waiting_surrogate != 0) text += waiting_surrogate;
    waiting_surrogate = 0;
    text.append(units, count);
    if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) {
        waiting_surrogate = text.back();
        text.pop_back();
    }
    const std::string bytes = win32::utf8(text);
    std::memcpy(buffer, bytes.data(), bytes.size());
    return bytes.size();
}

// The console holder's mode for this input handle, if one holds it.
bool held_mode(HANDLE h, key_mode& mode) {
    for (const win32::console_hold& hold : win32::exits.holds) {
        if (hold.input == h && !hold.given_back) {
            mode = hold.mode;
            return true;
        }
    }
    return false;
}

// Keys from a console that takes them one at a time: the characters of
// the key presses waiting, at least one, as UTF-8. Enter is a carriage
// return held for raw keys and a line end for single keys, as a terminal
// gives them; key releases, lone modifier keys, the mouse and focus are no
// keys.
long read_console_keys(HANDLE h, char* buffer, std::size_t size, key_mode mode) {
    std::size_t length = 0;
    while (length == 0 || size - length >= 8) {
        if (length > 0) {
            DWORD waiting = 0;
            if (!::GetNumberOfConsoleInputEvents(h, &waiting) || waiting == 0) break;
        }
        INPUT_RECORD record;
        DWORD n = 0;
        if (!::ReadConsoleInputW(h, &record, 1, &n))
            return length > 0 ? static_cast<long>(length) : read_failed;
        if (n == 0 || record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
        wchar_t unit = record.Event.KeyEvent.uChar.UnicodeChar;
        if (unit == 0) continue;
        if (unit == L'\r' && mode == key_mode::single_keys) unit = L'\n';
        length += put_utf8(&unit, 1, buffer + length);
    }
    return static_cast<long>(length);
}

}  // namespace

HANDLE win32::open_console(const wchar_t* name) {
    return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
}

bool win32::is_folder(const wchar_t* path) {
    const DWORD attributes = ::GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool win32::is_console_input(HANDLE h) {
    DWORD mode = 0, events = 0;
    return h != nullptr && ::GetConsoleMode(h, &mode) != 0 &&
           ::GetNumberOfConsoleInputEvents(h, &events) != 0;
}

HANDLE win32::output_side(HANDLE h) {
    return h == opened_console.input && h != nullptr ? opened_console.output : h;
}

file standard_input() { return file_of(::GetStdHandle(STD_INPUT_HANDLE)); }
file standard_output() { return file_of(::GetStdHandle(STD_OUTPUT_HANDLE)); }
file standard_error() { return file_of(::GetStdHandle(STD_ERROR_HANDLE)); }

file open_for_reading(const char* path, int& error) {
    const std::wstring name = win32::wide(path);
    if (win32::is_folder(name.c_str())) {
        error = EISDIR;  // a folder is not a file that DOS could open
        return {};
    }
    const HANDLE h = ::CreateFileW(name.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = win32::last_errno();
        return {};
    }
    return file_of(h);
}

// The console's input, with write access too, as setting its mode needs;
// for reading and writing its screen buffer as well.
file open_controlling_terminal(access how, int& error) {
    const HANDLE input = win32::open_console(L"CONIN$");
    if (input == INVALID_HANDLE_VALUE) {
        error = ENXIO;
        return {};
    }
    if (how == access::read) return file_of(input);
    const HANDLE output = win32::open_console(L"CONOUT$");
    if (output == INVALID_HANDLE_VALUE) {
        ::CloseHandle(input);
        error = ENXIO;
        return {};
    }
    if (opened_console.input != nullptr) {
        ::CloseHandle(opened_console.input);
        ::CloseHandle(opened_console.output);
    }
    opened_console = {input, output};
    return file_of(input);
}

void close(file& f) {
    const HANDLE h = handle_of(f);
    if (f.is_open() && !is_standard(h)) {
        if (h == opened_console.input) {
            ::CloseHandle(opened_console.output);
            opened_console = {};
        }
        ::CloseHandle(h);
    }
    f = {};
}

long read(file f, void* buffer, std::size_t size) {
    if (!f.is_open()) return read_failed;
    const HANDLE h = handle_of(f);
    char* bytes = static_cast<char*>(buffer);
    if (win32::is_console_input(h)) {
        if (size < 8) return read_failed;
        key_mode mode = key_mode::single_keys;
        DWORD console_mode = 0;
        ::GetConsoleMode(h, &console_mode);
        if (held_mode(h, mode) || (console_mode & ENABLE_LINE_INPUT) == 0)
            return read_console_keys(h, bytes, size, mode);
        // A line as the console edits it, in UTF-16.
        wchar_t units[4096];
        const DWORD most =
            static_cast<DWORD>(std::min<std::size_t>(sizeof units / sizeof *units, size / 3));
        DWORD n = 0;
        if (!::ReadConsoleW(h, units, most, &n, nullptr)) return read_failed;
        return static_cast<long>(put_utf8(units, n, bytes));
    }
    const DWORD most = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD n = 0;
    if (::ReadFile(h, bytes, most, &n, nullptr)) return static_cast<long>(n);
    // A pipe whose writer has gone has ended.
    const DWORD error = ::GetLastError();
    return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : read_failed;
}

bool is_terminal(file f) {
    DWORD mode = 0;
    return f.is_open() && ::GetConsoleMode(handle_of(f), &mode) != 0;
}

bool file_exists(const char* path) {
    if (path == nullptr) return false;
    const DWORD attributes = ::GetFileAttributesW(win32::wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

int write_all(file f, const void* data, std::size_t size) {
    const HANDLE h = win32::output_side(handle_of(f));
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        DWORD n = 0;
        const DWORD part = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        if (!::WriteFile(h, bytes, part, &n, nullptr)) return win32::last_errno();
        bytes += n;
        size -= n;
    }
    return 0;
}

}  // namespace host
