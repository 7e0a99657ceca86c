#include "tests/support/terminal_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

namespace support {

void keep_on_terminal(int streams, int pipe) {
    const int null_fd = ::open("/dev/null", O_RDWR);
    if (!(streams & int(on_terminal::input))) ::dup2(null_fd, STDIN_FILENO);
    if (!(streams & int(on_terminal::output))) ::dup2(pipe, STDOUT_FILENO);
    if (!(streams & int(on_terminal::error))) ::dup2(null_fd, STDERR_FILENO);
}

terminal_run run_at_terminal(const terminal_session& session) {
    terminal_run result;
    int master = -1, terminal = -1;
    if (::openpty(&master, &terminal, nullptr, nullptr, nullptr) != 0) return result;
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        ::close(master);
        ::close(terminal);
        return result;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(20);  // a safety net only
        ::close(master);
        ::close(pipe_fds[0]);
        ::setsid();
        ::ioctl(terminal, TIOCSCTTY, 0);
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(terminal, fd);
        if (terminal > STDERR_FILENO) ::close(terminal);
        ::_exit(session.child(pipe_fds[1]));
    }
    ::close(terminal);
    ::close(pipe_fds[1]);
    if (child < 0) {
        ::close(master);
        ::close(pipe_fds[0]);
        return result;
    }

    // Reads what has come on the terminal and the pipe, waiting at most
    // timeout_ms for it; false when nothing came. A stream that has ended
    // is read no more.
    int streams[2] = {master, pipe_fds[0]};
    std::string* into[2] = {&result.shown, &result.piped};
    auto gather = [&](int timeout_ms) {
        pollfd fds[2] = {{streams[0], POLLIN, 0}, {streams[1], POLLIN, 0}};
        if (::poll(fds, 2, timeout_ms) <= 0) return false;
        bool got = false;
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char chunk[512];
            const ssize_t n = ::read(fds[k].fd, chunk, sizeof chunk);
            if (n > 0) {
                into[k]->append(chunk, static_cast<std::size_t>(n));
                got = true;
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                streams[k] = -1;
            }
        }
        return got;
    };

    const std::string& awaited = session.expected_on_pipe ? result.piped : result.shown;
    for (int tries = 0; tries < 200 && awaited.find(session.expected) == std::string::npos; ++tries)
        gather(25);
    result.before_typing = awaited;
    if (!session.typed.empty()) (void)!::write(master, session.typed.data(), session.typed.size());
    // The end is awaited by the clock: once the program has closed the
    // terminal, reading it fails at once, and a sanitizer build may still
    // take a while to exit.
    int status = 0;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        if (!gather(5)) ::usleep(5000);
        ended = ::waitpid(child, &status, WNOHANG) == child;
    }
    if (ended) {
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    while (gather(5)) {}
    ::close(master);
    ::close(pipe_fds[0]);
    return result;
}

}  // namespace support
