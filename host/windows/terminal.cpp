// The console as the terminal: its size, waiting for its keys, and its
// modes: keys one at a time for the keyboard, and for a view keys and the
// terminal's answers as VT input with the screen buffer taking VT
// sequences in UTF-8.
#include "host/terminal.h"

#include <algorithm>

#include "host/windows/win32.h"

namespace host {

using win32::exits;
using win32::handle_of;

namespace {

win32::console_hold& hold_of(terminal_holder who) { return exits.holds[static_cast<int>(who)]; }

// Whether a key with a character waits at the console; the events before
// it that carry none (key releases, the mouse, focus, a size change) are
// taken off, so that a wait does not end for them.
bool key_waiting(HANDLE h) {
    for (;;) {
        INPUT_RECORD record;
        DWORD n = 0;
        if (!::PeekConsoleInputW(h, &record, 1, &n) || n == 0) return false;
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
            record.Event.KeyEvent.uChar.UnicodeChar != 0)
            return true;
        ::ReadConsoleInputW(h, &record, 1, &n);
    }
}

// The keys' side of a hold, and the screen buffer's: a view's VT mode with
// UTF-8 text. The screen buffer's side is put back only when the hold is
// released, not when the keys are given back, so that what the view writes
// after that (the last picture kept under the text, its note) is still read
// as VT sequences in UTF-8; a console program is never stopped from outside,
// which is what giving back is for elsewhere.
void set_input_mode(const win32::console_hold& hold, bool as_set) {
    ::SetConsoleMode(hold.input, as_set ? hold.input_set : hold.input_found);
}

void set_output_mode(const win32::console_hold& hold, bool as_set) {
    if (hold.output == nullptr) return;
    ::SetConsoleMode(hold.output, as_set ? hold.output_set : hold.output_found);
    ::SetConsoleOutputCP(as_set ? CP_UTF8 : hold.output_code_page_found);
    ::SetConsoleCP(as_set ? CP_UTF8 : hold.input_code_page_found);
}

}  // namespace

terminal_size size_of_terminal(file f) {
    terminal_size s;
    HANDLE h = win32::output_side(handle_of(f));
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (f.is_open() && ::GetConsoleScreenBufferInfo(h, &info) != 0) {
        const int columns = info.srWindow.Right - info.srWindow.Left + 1;
        const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
        if (columns > 0 && rows > 0) {
            s.columns = columns;
            s.rows = rows;
        }
    }
    return s;
}

// A console has no process groups in the background.
bool in_foreground(file) { return true; }

bool wait_for_foreground(file, int) { return true; }

long read_terminal(file f, void* buffer, std::size_t size) { return read(f, buffer, size); }

input_wait wait_for_input(file f, int milliseconds) {
    const HANDLE h = handle_of(f);
    if (!f.is_open()) return input_wait::failed;
    if (win32::is_console_input(h)) {
        DWORD mode = 0;
        ::GetConsoleMode(h, &mode);
        const ULONGLONG end =
            ::GetTickCount64() + static_cast<ULONGLONG>(std::max(milliseconds, 0));
        for (;;) {
            const ULONGLONG now = ::GetTickCount64();
            const DWORD left = now >= end ? 0 : static_cast<DWORD>(end - now);
            const DWORD w = ::WaitForSingleObject(h, milliseconds < 0 ? INFINITE : left);
            if (w == WAIT_TIMEOUT) return input_wait::timed_out;
            if (w != WAIT_OBJECT_0) return input_wait::failed;
            if ((mode & ENABLE_LINE_INPUT) != 0 || key_waiting(h)) return input_wait::ready;
            if (milliseconds >= 0 && ::GetTickCount64() >= end) return input_wait::timed_out;
        }
    }
    if (::GetFileType(h) == FILE_TYPE_PIPE) {
        const ULONGLONG end =
            ::GetTickCount64() + static_cast<ULONGLONG>(std::max(milliseconds, 0));
        for (;;) {
            DWORD available = 0;
            if (!::PeekNamedPipe(h, nullptr, 0, nullptr, &available, nullptr))
                return ::GetLastError() == ERROR_BROKEN_PIPE ? input_wait::hung_up
                                                             : input_wait::failed;
            if (available > 0) return input_wait::ready;
            if (milliseconds >= 0 && ::GetTickCount64() >= end) return input_wait::timed_out;
            ::Sleep(5);
        }
    }
    return input_wait::ready;  // a file or a device reads at once
}

// The console is found and set, and only then armed (input), so that the
// control handler finds it either not held or restorable.
bool hold_terminal(terminal_holder who, file f, key_mode mode) {
    release_terminal(who);
    win32::console_hold hold;
    hold.mode = mode;
    const HANDLE input = handle_of(f);
    if (!f.is_open() || !win32::is_console_input(input) ||
        !::GetConsoleMode(input, &hold.input_found))
        return false;
    // Keys without Enter and without the console's echo; Ctrl-C still
    // interrupts (the control handler). Raw keys take the terminal's
    // answers too, as VT input.
    hold.input_set =
        (hold.input_found & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) |
        ENABLE_PROCESSED_INPUT;
    if (mode == key_mode::raw_keys) {
        hold.input_set |= ENABLE_VIRTUAL_TERMINAL_INPUT;
        hold.output = win32::open_console(L"CONOUT$");
        if (hold.output == INVALID_HANDLE_VALUE ||
            !::GetConsoleMode(hold.output, &hold.output_found)) {
            if (hold.output != INVALID_HANDLE_VALUE) ::CloseHandle(hold.output);
            hold.output = nullptr;
        } else {
            hold.output_set =
                hold.output_found | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
            hold.output_code_page_found = ::GetConsoleOutputCP();
            hold.input_code_page_found = ::GetConsoleCP();
        }
    }
    // A console without VT input (before Windows 10) still gives the keys.
    if (!::SetConsoleMode(input, hold.input_set)) {
        hold.input_set &= ~static_cast<DWORD>(ENABLE_VIRTUAL_TERMINAL_INPUT);
        if (!::SetConsoleMode(input, hold.input_set)) {
            if (hold.output != nullptr) ::CloseHandle(hold.output);
            return false;
        }
    }
    win32::console_hold& kept = hold_of(who);
    kept = hold;
    kept.given_back = 0;
    kept.input = input;
    set_input_mode(kept, true);
    set_output_mode(kept, true);
    return true;
}

void give_terminal_back(terminal_holder who) {
    win32::console_hold& hold = hold_of(who);
    if (hold.input != nullptr && !hold.given_back) {
        set_input_mode(hold, false);
        hold.given_back = 1;
    }
}

void take_terminal_again(terminal_holder who) {
    win32::console_hold& hold = hold_of(who);
    if (hold.input != nullptr && hold.given_back) {
        set_input_mode(hold, true);
        hold.given_back = 0;
    }
}

void release_terminal(terminal_holder who) {
    win32::console_hold& hold = hold_of(who);
    if (hold.input == nullptr) return;
    if (!hold.given_back) set_input_mode(hold, false);
    set_output_mode(hold, false);
    if (hold.output != nullptr) ::CloseHandle(hold.output);
    hold = win32::console_hold{};
}

void win32::release_held_terminals() {
    for (int who = 0; who < terminal_holders; ++who)
        release_terminal(static_cast<terminal_holder>(who));
}

}  // namespace host
