// Input streams with DOS text semantics, the keyboard, and putting the
// terminal back on every way out.
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <pthread.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "platform/machine.h"
#include "platform/pc.h"

namespace platform {

signal_state signals;

namespace {

constexpr std::size_t read_chunk = 65536;
constexpr uint8_t ctrl_z = 0x1A;
constexpr const char* console_device_name = "/dev/con";

void close_stream(stream& s) {
    if (s.fd > STDERR_FILENO) ::close(s.fd);
    s.fd = -1;
}

void init_stream(stream& s, int fd, bool keyboard) {
    s.fd = fd;
    s.keyboard = keyboard;
    s.terminal = fd >= 0 && ::isatty(fd) != 0;
    s.ended = false;
    s.pos = 0;
    s.len = 0;
}

// Fills the buffer once; false when nothing more can be had.
bool refill(stream& s) {
    if (s.ended || s.fd < 0) {
        s.ended = true;
        return false;
    }
    if (s.capacity < read_chunk) {
        s.buffer.reset(new uint8_t[read_chunk]);
        s.capacity = read_chunk;
    }
    // A person at the terminal sees what was written before being asked.
    if (s.terminal) flush_console();
    ssize_t n;
    do {
        n = ::read(s.fd, s.buffer.get(), s.capacity);
    } while (n < 0 && errno == EINTR);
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

// ---------------------------------------------------------------- terminal

void restore_raw_terminal() {
    int fd = signals.raw_fd;
    if (fd < 0) return;
    signals.raw_fd = -1;
    if (!signals.raw_suspended) ::tcsetattr(fd, TCSANOW, &signals.saved_terminal);
    signals.raw_suspended = 0;
}

// Single keys without Enter and without the terminal's own echo: the key is
// echoed by the console. Ctrl-C still interrupts; Ctrl-Z arrives as a key
// instead of stopping the program with the terminal left raw.
bool enter_raw_terminal(int fd) {
    if (::tcgetattr(fd, &signals.saved_terminal) != 0) return false;
    struct termios raw = signals.saved_terminal;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
#ifdef VSUSP
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
#endif
    add_terminal_restorer(restore_raw_terminal);
    signals.raw_terminal = raw;
    signals.raw_suspended = 0;
    signals.raw_fd = fd;
    if (::tcsetattr(fd, TCSANOW, &raw) != 0) {
        signals.raw_fd = -1;
        return false;
    }
    return true;
}

// One key from a stream that stands for the keyboard: what is already
// buffered first; on a terminal a single key press; otherwise the next byte.
int raw_key(stream& s) {
    if (s.pos < s.len) return s.buffer[s.pos++];
    if (s.ended || s.fd < 0) return -1;
    bool raw = s.terminal && enter_raw_terminal(s.fd);
    bool got = refill(s);
    if (raw) restore_raw_terminal();
    return got ? s.buffer[s.pos++] : -1;
}

// -------------------------------------------------------------- signals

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
              std::size(decltype(signal_state::previous_actions){}));

sigset_t handled_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : handled_signals) sigaddset(&set, s);
    return set;
}

extern "C" void on_fatal_signal(int signal_number) {
    run_terminal_restorers();
    remove_temporaries();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

bool in_foreground(int fd) { return ::tcgetpgrp(fd) == ::getpgrp(); }

void give_terminal_back() {
    if (signals.give_terminal_back != nullptr) signals.give_terminal_back();
    const int fd = signals.raw_fd;
    if (fd >= 0 && !signals.raw_suspended) {
        ::tcsetattr(fd, TCSANOW, &signals.saved_terminal);
        signals.raw_suspended = 1;
    }
}

void take_terminal_again() {
    const int fd = signals.raw_fd;
    if (fd >= 0 && signals.raw_suspended && in_foreground(fd)) {
        ::tcsetattr(fd, TCSANOW, &signals.raw_terminal);
        signals.raw_suspended = 0;
    }
    if (signals.take_terminal_again != nullptr) signals.take_terminal_again();
}

struct sigaction stop_action();

// The terminal is given back, then the program stops as SIGTSTP's default
// stops it, here in the handler; continued, it sets the handler again and
// takes the terminal again when it is in the foreground. (Where the kernel
// lets nothing stop, in an orphaned process group, that is at once.)
extern "C" void on_stop_signal(int) {
    const int saved_errno = errno;
    give_terminal_back();
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    ::pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    std::raise(SIGTSTP);
    const struct sigaction again = stop_action();
    ::sigaction(SIGTSTP, &again, nullptr);
    take_terminal_again();
    errno = saved_errno;
}

extern "C" void on_continue_signal(int) {
    const int saved_errno = errno;
    take_terminal_again();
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
    run_terminal_restorers();
    remove_temporaries();
}

}  // namespace

void close_files() {
    restore_raw_terminal();
    for (auto& s : machine.opened_streams) close_stream(*s);
    machine.opened_streams.clear();
}

void reset_files(bool from_process) {
    init_stream(machine.standard_input, from_process ? STDIN_FILENO : -1, true);
    machine.console_device_path.clear();
    machine.console_device_present = from_process;
    if (!from_process) {
        signals.restorer_count = 0;
        set_terminal_suspenders(nullptr, nullptr);
    }
}

int key_from_keyboard() {
    if (machine.test_keyboard) {
        if (machine.next_key >= machine.keys.size()) return -1;
        return static_cast<uint8_t>(machine.keys[machine.next_key++]);
    }
    return raw_key(machine.standard_input);
}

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
        run_terminal_restorers();
        remove_temporaries();
        std::abort();
    }
    signals.restorers[count] = restore;
    signals.restorer_count = count + 1;
}

// Each restorer runs once: the list is emptied before any of them runs, so
// a signal arriving meanwhile does not run them again.
void run_terminal_restorers() {
    int count = signals.restorer_count;
    signals.restorer_count = 0;
    for (int i = count - 1; i >= 0; --i) signals.restorers[i]();
}

void install_signal_handlers() {
    if (signals.handlers_installed) return;
    if (!signals.exit_hook_installed)
        signals.exit_hook_installed = std::atexit(at_program_exit) == 0;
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

void remove_signal_handlers() {
    if (!signals.handlers_installed) return;
    std::size_t at = 0;
    for (int s : handled_signals) ::sigaction(s, &signals.previous_actions[at++], nullptr);
    for (int s : ignored_signals) ::sigaction(s, &signals.previous_actions[at++], nullptr);
    for (int s : stop_signals) ::sigaction(s, &signals.previous_actions[at++], nullptr);
    signals.handlers_installed = false;
}

void set_terminal_suspenders(void (*give_back)(), void (*take_again)()) {
    signals.give_terminal_back = give_back;
    signals.take_terminal_again = take_again;
}

handled_signals_blocked::handled_signals_blocked() {
    const sigset_t set = handled_set();
    ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

handled_signals_blocked::~handled_signals_blocked() {
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void open_standard_descriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free number is this one, the ones below being open.
        const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

stream* standard_input() { return &machine.standard_input; }

stream* open_file(const char* name) {
    if (name == nullptr) {
        machine.open_error = EINVAL;
        return nullptr;
    }
    bool console = std::strcmp(name, console_device_name) == 0;
    const char* path = name;
    if (console) {
        if (!machine.test_keyboard) {
            path = machine.console_device_present ? "/dev/tty" : nullptr;
        } else {
            path =
                machine.console_device_path.empty() ? nullptr : machine.console_device_path.c_str();
        }
        if (path == nullptr) {
            machine.open_error = ENXIO;
            return nullptr;
        }
    }
    int fd;
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        machine.open_error = errno;
        return nullptr;
    }
    // A folder is not a file that DOS could open.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        machine.open_error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        return nullptr;
    }
    check_input_file(fd, name);
    auto s = std::make_unique<stream>();
    init_stream(*s, fd, console);
    machine.opened_streams.push_back(std::move(s));
    return machine.opened_streams.back().get();
}

int last_open_error() { return machine.open_error; }

bool file_exists(const char* name) {
    struct stat info {};
    return name != nullptr && ::stat(name, &info) == 0 && !S_ISDIR(info.st_mode);
}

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
    init_stream(s, -1, true);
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
