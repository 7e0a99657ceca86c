// The signals that end the program, stop it and continue it; the terminal
// restorers; and the exit hook for an exit from inside a library.
#include "host/signals.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <span>

#include "host/internal.h"
#include "host/messages.h"
#include "host/posix/posix.h"
#include "host/terminal.h"

namespace host {

posix::signal_state posix::signals;

using posix::signals;

namespace {

// What the program does with each signal. Every signal whose default ends
// the program is caught, to put the terminal back and remove the temporary
// files first, from 1 to the last real-time signal (the ones the C library
// keeps for itself apart), except the few below; KILL and STOP cannot be
// caught. A signal ignored when the run starts stays ignored, as nohup and
// a shell's trap '' leave it.
//   - A reader that went away is seen as EPIPE where the console is written,
//     and a file grown past the size limit as EFBIG where it is written:
//     each is then the error it is, not the end of the run (ignored).
//   - A stop from outside gives the terminal back first and takes it again
//     when continued; a stop that was ignored when the program started stays
//     so (TSTP and CONT handled).
//   - A background read or write at the terminal stops the program as a
//     shell expects (TTIN, TTOU), and the signals whose default is to do
//     nothing do nothing (CHLD, URG, WINCH): all left as they are.
constexpr int ignored_signals[] = {SIGPIPE, SIGXFSZ};
constexpr int not_ending_signals[] = {SIGKILL, SIGSTOP, SIGPIPE, SIGXFSZ, SIGTSTP, SIGCONT,
                                      SIGTTIN, SIGTTOU, SIGCHLD, SIGURG,  SIGWINCH};
// A fault the processor raised (or one sent with kill under its name) is
// cleaned up as any other; it then ends the program by the action it had
// before the run, which is its default unless a tool watching the program
// (a sanitizer) handles it to report the fault.
constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

bool is_one_of(int s, std::span<const int> list) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// The signals that end the program, in a set, once: every number but the
// ones that do not end it and those the C library keeps for itself
// (between the last classic signal and SIGRTMIN).
const sigset_t& ending_set() {
    static const sigset_t set = [] {
        sigset_t s;
        sigfillset(&s);
        for (int n : not_ending_signals) sigdelset(&s, n);
        for (int n = SIGSYS + 1; n < SIGRTMIN; ++n) sigdelset(&s, n);
        return s;
    }();
    return set;
}

// Whether the exit hook has been registered: once in the life of the
// process, as atexit cannot take a function back. It is no part of the
// signal record, which a reset puts back.
bool exit_hook_installed = false;

// The holds of handled_signals_blocked, and a signal that came to another
// thread meanwhile; and whether a handler is ending the program already.
// Atomics, which a handler may use, apart from the record, which is copied.
std::atomic<int> hold_depth = 0;
std::atomic<int> deferred_signal = 0;
std::atomic<int> ending = 0;

extern "C" void on_fatal_signal(int signal_number, siginfo_t* info, void*) {
    const bool fault =
        is_one_of(signal_number, fault_signals) && info != nullptr && info->si_code > 0;
    // Another thread holds the signals back (this one does not, or the
    // signal would not be here): the holder ends the program when it lets
    // go, unless it has let go already. A processor fault cannot wait.
    if (!fault && hold_depth.load() > 0) {
        deferred_signal.store(signal_number);
        if (hold_depth.load() > 0 || deferred_signal.exchange(0) == 0) return;
    }
    // One handler ends the program; a signal in another thread meanwhile
    // waits for that.
    if (ending.exchange(1) != 0) {
        for (;;) ::pause();
    }
    body::run_terminal_restorers();
    posix::remove_temporaries();
    struct sigaction end {};
    end.sa_handler = SIG_DFL;
    sigemptyset(&end.sa_mask);
    if (is_one_of(signal_number, fault_signals) && signals.replaced[signal_number])
        end = signals.previous_actions[signal_number];
    ::sigaction(signal_number, &end, nullptr);
    // Delivered once this handler returns, as the signal stays blocked
    // until then.
    std::raise(signal_number);
}

// A view's suspender first, then the keyboard's terminal when a key read
// holds it.
void stopped() {
    if (signals.suspender_give_back != nullptr) signals.suspender_give_back();
    give_terminal_back(terminal_holder::keyboard);
}

void continued() {
    take_terminal_again(terminal_holder::keyboard);
    if (signals.suspender_take_again != nullptr) signals.suspender_take_again();
}

struct sigaction stop_action();

// The terminal is given back, then the program stops as SIGTSTP's default
// stops it, here in the handler; continued, it sets the handler again and
// takes the terminal again when it is in the foreground. (Where the kernel
// lets nothing stop, in an orphaned process group, that is at once.)
extern "C" void on_stop_signal(int) {
    const int saved_errno = errno;
    stopped();
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    ::pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    std::raise(SIGTSTP);
    const struct sigaction again = stop_action();
    ::sigaction(SIGTSTP, &again, nullptr);
    continued();
    errno = saved_errno;
}

extern "C" void on_continue_signal(int) {
    const int saved_errno = errno;
    continued();
    errno = saved_errno;
}

struct sigaction stop_action() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGCONT);
    action.sa_flags = SA_RESTART;
    return action;
}

// An exit from inside a library (Xlib ends the process when its display
// server goes away) still puts the terminal back and removes the temporary
// files; after a normal end there is nothing left to run.
extern "C" void at_program_exit() {
    body::run_terminal_restorers();
    posix::remove_temporaries();
}

}  // namespace

void add_terminal_restorer(void (*restore)()) {
    if (restore == nullptr) return;
    int count = signals.restorer_count;
    for (int i = 0; i < count; ++i) {
        if (signals.restorers[i] == restore) return;
    }
    if (count == max_terminal_restorers) {
        // A program that registers this many has lost count of its own:
        // stop loudly rather than leave a terminal unrestored.
        write_error("kurvo: internal error: too many terminal restorers\n");
        body::run_terminal_restorers();
        posix::remove_temporaries();
        std::abort();
    }
    signals.restorers[count] = restore;
    signals.restorer_count = count + 1;
}

void set_terminal_suspenders(void (*give_back)(), void (*take_again)()) {
    signals.suspender_give_back = give_back;
    signals.suspender_take_again = take_again;
}

void interrupt_program() { std::raise(SIGINT); }

// Each restorer runs once: the list is emptied before any of them runs, so
// a signal arriving meanwhile does not run them again.
void body::run_terminal_restorers() {
    int count = signals.restorer_count;
    signals.restorer_count = 0;
    for (int i = count - 1; i >= 0; --i) signals.restorers[i]();
    posix::release_held_terminals();
    end_open_line();
}

void body::install_signal_handlers() {
    if (signals.handlers_installed) return;
    if (!exit_hook_installed) exit_hook_installed = std::atexit(at_program_exit) == 0;
    auto replace = [](int s, const struct sigaction& action) {
        if (::sigaction(s, &action, &signals.previous_actions[s]) == 0) signals.replaced[s] = true;
    };
    struct sigaction action {};
    action.sa_sigaction = on_fatal_signal;
    action.sa_flags = SA_SIGINFO;
    // One handler at a time: a second signal waits until the first has put
    // everything back and ended the program.
    action.sa_mask = ending_set();
    // One call a signal: one found ignored is put back as it was, with the
    // signals held back meanwhile, so that one sent then is still ignored.
    sigset_t previous_mask;
    ::pthread_sigmask(SIG_BLOCK, &ending_set(), &previous_mask);
    for (int s = 1; s < NSIG; ++s) {
        if (sigismember(&ending_set(), s) != 1) continue;
        replace(s, action);
        if (signals.replaced[s] && signals.previous_actions[s].sa_handler == SIG_IGN) {
            ::sigaction(s, &signals.previous_actions[s], nullptr);
            signals.replaced[s] = false;
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int s : ignored_signals) replace(s, ignore);
    struct sigaction stop = stop_action();
    struct sigaction found {};
    ::sigaction(SIGTSTP, nullptr, &found);
    if (found.sa_handler == SIG_IGN) stop.sa_handler = SIG_IGN;
    replace(SIGTSTP, stop);
    struct sigaction resume {};
    resume.sa_handler = on_continue_signal;
    sigemptyset(&resume.sa_mask);
    resume.sa_flags = SA_RESTART;
    replace(SIGCONT, resume);
    signals.handlers_installed = true;
}

void body::remove_signal_handlers() {
    if (!signals.handlers_installed) return;
    for (int s = 1; s < NSIG; ++s) {
        if (signals.replaced[s]) ::sigaction(s, &signals.previous_actions[s], nullptr);
        signals.replaced[s] = false;
    }
    signals.handlers_installed = false;
}

// The actions and the terminals are put back before the record forgets
// them, so that no handler is left installed with nothing behind it and no
// terminal left in a mode nobody puts back.
void body::reset_signals() {
    remove_signal_handlers();
    posix::release_held_terminals();
    posix::remove_temporaries();
    signals = posix::signal_state{};
    deferred_signal = 0;
    ending = 0;
}

posix::handled_signals_blocked::handled_signals_blocked() {
    ::pthread_sigmask(SIG_BLOCK, &ending_set(), &previous_);
    hold_depth.fetch_add(1);
}

// The last hold let go: a signal that came meanwhile is delivered, the one
// sent to this thread as the mask is put back, the one another thread took
// here.
posix::handled_signals_blocked::~handled_signals_blocked() {
    const bool last = hold_depth.fetch_sub(1) == 1;
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    if (!last) return;
    if (const int s = deferred_signal.exchange(0); s != 0) std::raise(s);
}

}  // namespace host
