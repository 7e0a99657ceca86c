// Private to the Windows body: what its files share. Handles as the host's
// files, text between UTF-8 and the system's UTF-16, Win32 errors as errno
// values, the consoles, and the record the console's control handler
// reaches.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "host/files.h"
#include "host/internal.h"
#include "host/signals.h"
#include "host/terminal.h"

namespace host::win32 {

inline HANDLE handle_of(file f) { return reinterpret_cast<HANDLE>(f.handle); }
inline file file_of(HANDLE h) {
    return h == nullptr || h == INVALID_HANDLE_VALUE ? file{} : file{reinterpret_cast<intptr_t>(h)};
}

// UTF-8 to UTF-16 and back; bytes that are not UTF-8 become U+FFFD.
std::wstring wide(std::string_view text);
std::string utf8(std::wstring_view text);

// The errno value that stands for a Win32 error (GetLastError), so that
// the program's messages say what they say on every system: a reader that
// went away (ERROR_NO_DATA, ERROR_PIPE_NOT_CONNECTED, ERROR_BROKEN_PIPE on
// a write) is EPIPE.
int errno_of(DWORD error);
inline int last_errno() { return errno_of(::GetLastError()); }

// A console's input: the handle is one where GetConsoleMode answers
// (unlike _isatty, which is true for NUL too).
bool is_console_input(HANDLE h);
// The console's input (L"CONIN$") or its screen buffer (L"CONOUT$"),
// opened for reading and writing; INVALID_HANDLE_VALUE when there is none.
HANDLE open_console(const wchar_t* name);
// The path names a folder.
bool is_folder(const wchar_t* path);
// The screen buffer that belongs with a console input handle the host
// opened for reading and writing (open_controlling_terminal), else h.
HANDLE output_side(HANDLE h);

// A console held by a holder of terminal.h: its input handle (nullptr: not
// held), the modes found and set on the input and on the screen buffer,
// and the code pages found. A view's hold also puts the screen buffer into
// VT mode with UTF-8 output.
struct console_hold {
    HANDLE input = nullptr;
    HANDLE output = nullptr;  // the screen buffer a view's hold set (its own handle)
    DWORD input_found = 0, input_set = 0;
    DWORD output_found = 0, output_set = 0;
    UINT output_code_page_found = 0, input_code_page_found = 0;
    key_mode mode = key_mode::single_keys;
    volatile LONG given_back = 0;
};

// What the control handler reaches, on its own thread: the holds, the
// restorers, and each output's new file not yet in place (its full path;
// the file is delete-pending until its content is put in place, so that it
// goes with the process however the process ends).
struct exit_state {
    console_hold holds[terminal_holders];
    void (*restorers[max_terminal_restorers])() = {};
    volatile LONG restorer_count = 0;
    struct temporary_file {
        volatile LONG armed = 0;
        wchar_t path[32768] = {};
    };
    temporary_file temporaries[output_count];
    bool handler_installed = false;
};

extern exit_state exits;

// The lock of exit_state, held while a new file is made, renamed or
// removed and while a file is written in place, and by the control handler
// from its start to the end of the process: the end of the run waits for a
// hold to be let go, and one asked for meanwhile is carried out as the last
// hold is let go, so that a file is whole or not there. Holds nest.
class exits_locked {
public:
    exits_locked();
    ~exits_locked();
    exits_locked(const exits_locked&) = delete;
    exits_locked& operator=(const exits_locked&) = delete;
};

// Removes the new files not in place (output_files.cpp); the exit hook
// calls it after the restorers (the control handler leaves them to go
// with the process, as they are delete-pending).
void remove_temporaries();

// Every console still held put back and forgotten (terminal.cpp).
void release_held_terminals();

}  // namespace host::win32
