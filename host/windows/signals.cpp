// Every way out on Windows: the console's control handler for Ctrl-C,
// Ctrl-Break and the console window closed (and for the user logging off
// and the system shutting down, which the system tells only a console
// program that has loaded no window library; kurvo.exe is ended then, its
// new files going with it as they are delete-pending); the terminal
// restorers; and the exit hook for an exit from inside a library.
#include "host/signals.h"

#include <cstdlib>

#include "host/internal.h"
#include "host/messages.h"
#include "host/terminal.h"
#include "host/windows/win32.h"

namespace host {

win32::exit_state win32::exits;

using win32::exits;

namespace {

// The lock the handler and the renaming of new files share; it lives as
// long as the process, apart from the record that a reset puts back.
CRITICAL_SECTION exit_lock;
INIT_ONCE exit_lock_made = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK make_exit_lock(PINIT_ONCE, PVOID, PVOID*) {
    ::InitializeCriticalSection(&exit_lock);
    return TRUE;
}

void ensure_exit_lock() {
    ::InitOnceExecuteOnce(&exit_lock_made, make_exit_lock, nullptr, nullptr);
}

// The thread that runs the program, which the handler stops before it puts
// things back, so that the program does not go on writing meanwhile.
HANDLE program_thread = nullptr;
DWORD program_thread_id = 0;

bool exit_hook_installed = false;

// The status a process ended by Ctrl-C has on Windows (STATUS_CONTROL_C_EXIT),
// as its shell reports it.
constexpr UINT interrupted_status = 0xC000013A;

// The holds of exits_locked on the program's thread, and an end of the run
// asked for while one was held, which the last hold let go carries out.
volatile LONG hold_depth = 0;
volatile LONG end_asked = 0;

// Runs on a thread of its own (or on the program's, from interrupt_program
// or the last hold let go): once no hold is left, the program's thread
// stopped, the terminal put back, the line the console output left open
// ended, and the process ended at once; the lock stays taken, so that no
// new file is renamed meanwhile. Every new file not in place is
// delete-pending whenever the lock is free, so it goes with the process's
// handles: nothing here deletes a file, which would take the process's heap
// that the stopped thread may be holding.
[[noreturn]] void end_interrupted() {
    ensure_exit_lock();
    ::InterlockedExchange(&end_asked, 1);
    ::EnterCriticalSection(&exit_lock);
    if (program_thread != nullptr && ::GetCurrentThreadId() != program_thread_id)
        ::SuspendThread(program_thread);
    body::run_terminal_restorers();
    ::TerminateProcess(::GetCurrentProcess(), interrupted_status);
    ::ExitProcess(interrupted_status);
}

BOOL WINAPI on_console_control(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        end_interrupted();
    default:
        return FALSE;
    }
}

// An exit from inside a library still puts the terminal back and removes
// the new files; after a normal end there is nothing left to run.
void at_program_exit() {
    body::run_terminal_restorers();
    win32::remove_temporaries();
}

}  // namespace

win32::exits_locked::exits_locked() {
    ensure_exit_lock();
    ::EnterCriticalSection(&exit_lock);
    ::InterlockedIncrement(&hold_depth);
}

// The last hold let go: an end asked for meanwhile is carried out here, on
// the program's thread, before the program goes on.
win32::exits_locked::~exits_locked() {
    const bool last = ::InterlockedDecrement(&hold_depth) == 0;
    ::LeaveCriticalSection(&exit_lock);
    if (last && end_asked != 0) end_interrupted();
}

void add_terminal_restorer(void (*restore)()) {
    if (restore == nullptr) return;
    const LONG count = exits.restorer_count;
    for (LONG i = 0; i < count; ++i)
        if (exits.restorers[i] == restore) return;
    if (count == max_terminal_restorers) {
        // A program that registers this many has lost count of its own:
        // stop loudly rather than leave a terminal unrestored.
        write_error("kurvo: internal error: too many terminal restorers\n");
        body::run_terminal_restorers();
        win32::remove_temporaries();
        std::abort();
    }
    exits.restorers[count] = restore;
    exits.restorer_count = count + 1;
}

// A console program is not stopped from outside: no stop ever asks for the
// terminal to be given back or taken again.
void set_terminal_suspenders(void (*)(), void (*)()) {}

void interrupt_program() { end_interrupted(); }

// Each restorer runs once: the list is emptied before any of them runs.
void body::run_terminal_restorers() {
    const LONG count = ::InterlockedExchange(&exits.restorer_count, 0);
    for (LONG i = count - 1; i >= 0; --i) exits.restorers[i]();
    win32::release_held_terminals();
    end_open_line();
}

void body::install_signal_handlers() {
    if (exits.handler_installed) return;
    ensure_exit_lock();
    if (!exit_hook_installed) exit_hook_installed = std::atexit(at_program_exit) == 0;
    if (program_thread == nullptr) {
        ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(),
                          &program_thread, 0, FALSE, DUPLICATE_SAME_ACCESS);
        program_thread_id = ::GetCurrentThreadId();
    }
    ::SetConsoleCtrlHandler(on_console_control, TRUE);
    exits.handler_installed = true;
}

void body::remove_signal_handlers() {
    if (!exits.handler_installed) return;
    ::SetConsoleCtrlHandler(on_console_control, FALSE);
    exits.handler_installed = false;
}

// The handler and the consoles are put back before the record forgets
// them.
void body::reset_signals() {
    remove_signal_handlers();
    win32::release_held_terminals();
    win32::remove_temporaries();
    exits = win32::exit_state{};
    end_asked = 0;
}

}  // namespace host
