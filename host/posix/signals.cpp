// The signals that end the program, stop it and continue it; the terminal
// restorers; and the exit hook for an exit from inside a library.
#include "host/signals.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iterator>

#include "host/internal.h"
#include "host/messages.h"
#include "host/posix/posix.h"
#include "host/terminal.h"

namespace host {

posix::signal_state posix::signals;

using posix::signals;

namespace {

// The signals whose default ends the program, which the program catches to
// put the terminal back and remove its temporary files first. (KILL and
// STOP cannot be caught; the ones a fault raises, such as SEGV, are left to
// their default.)
constexpr int handled_signals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGALRM,
                                   SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};
// A reader that went away is seen as EPIPE where the console is written,
// and a file grown past the size limit as EFBIG where it is written: each
// is then the error it is, not the end of the run.
constexpr int ignored_signals[] = {SIGPIPE, SIGXFSZ};
// A stop from outside gives the terminal back first and takes it again when
// continued; a stop that was ignored when the program started stays so.
constexpr int stop_signals[] = {SIGTSTP, SIGCONT};
static_assert(std::size(handled_signals) + std::size(ignored_signals) + std::size(stop_signals) ==
              std::size(decltype(posix::signal_state::previous_actions){}));

// Whether the exit hook has been registered: once in the life of the
// process, as atexit cannot take a function back. It is no part of the
// signal record, which a reset puts back.
bool exit_hook_installed = false;

sigset_t handled_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : handled_signals) sigaddset(&set, s);
    return set;
}

extern "C" void on_fatal_signal(int signal_number) {
    body::run_terminal_restorers();
    posix::remove_temporaries();
    std::signal(signal_number, SIG_DFL);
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
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    // One handler at a time: a second signal waits until the first has put
    // everything back and ended the program.
    action.sa_mask = handled_set();
    std::size_t at = 0;
    for (int s : handled_signals) ::sigaction(s, &action, &signals.previous_actions[at++]);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int s : ignored_signals) ::sigaction(s, &ignore, &signals.previous_actions[at++]);
    struct sigaction stop = stop_action();
    struct sigaction resume {};
    resume.sa_handler = on_continue_signal;
    sigemptyset(&resume.sa_mask);
    resume.sa_flags = SA_RESTART;
    ::sigaction(SIGTSTP, nullptr, &signals.previous_actions[at]);
    if (signals.previous_actions[at].sa_handler == SIG_IGN) stop.sa_handler = SIG_IGN;
    ::sigaction(SIGTSTP, &stop, nullptr);
    ::sigaction(SIGCONT, &resume, &signals.previous_actions[at + 1]);
    signals.handlers_installed = true;
}

void body::remove_signal_handlers() {
    if (!signals.handlers_installed) return;
    std::size_t at = 0;
    for (int s : handled_signals) ::sigaction(s, &signals.previous_actions[at++], nullptr);
    for (int s : ignored_signals) ::sigaction(s, &signals.previous_actions[at++], nullptr);
    for (int s : stop_signals) ::sigaction(s, &signals.previous_actions[at++], nullptr);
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
}

posix::handled_signals_blocked::handled_signals_blocked() {
    const sigset_t set = handled_set();
    ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

posix::handled_signals_blocked::~handled_signals_blocked() {
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace host
