#include "tests/end_to_end/run_kurvo.h"

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/support/scratch_folder.h"

namespace end_to_end {

namespace {

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// The program copied into a scratch folder of its own that every user may
// reach: the user nobody may be unable to reach the folder it was built in
// (a checkout in a folder of root's alone).
std::string copy_for_every_user(const std::string& program) {
    namespace fs = std::filesystem;
    constexpr fs::perms open_to_all = fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec;
    const std::string dir = support::scratch_folder();
    const std::string copy = dir + "/kurvo";
    fs::copy_file(program, copy);
    fs::permissions(dir, open_to_all);
    fs::permissions(copy, open_to_all);
    return copy;
}

// The high-water mark of the running program's resident memory (VmHWM), or
// 0 when it cannot be read. The process's own figure after exec is the
// program's: the maximum that wait reports would also count the pages of
// the test process it was forked from.
long resident_high_water_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Opens path as descriptor fd, for reading or appending.
void open_as(const std::string& path, int fd, bool write) {
    const int opened = open(path.c_str(), write ? O_WRONLY | O_APPEND : O_RDONLY);
    if (opened < 0) _exit(124);
    dup2(opened, fd);
    close(opened);
}

// Follows the traced program from its exec, system call by system call, to
// the first call at which the interruption is due; sends the signal there
// and lets the program go once the signal is being delivered. Returns true
// with the wait status when the program ended while followed; sent tells
// whether the signal was sent.
bool follow_until_interrupted(pid_t pid, const interruption& interrupt, int& wstatus, bool& sent) {
    if (waitpid(pid, &wstatus, 0) != pid || !WIFSTOPPED(wstatus)) return true;  // the exec stop
    ptrace(PTRACE_SETOPTIONS, pid, 0, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    system_call call;
    int pass_on = 0;
    for (;;) {
        if (ptrace(PTRACE_SYSCALL, pid, 0, pass_on) != 0) return false;
        pass_on = 0;
        if (waitpid(pid, &wstatus, 0) != pid) return false;
        if (WIFEXITED(wstatus) || WIFSIGNALED(wstatus)) return true;
        const int stop = WSTOPSIG(wstatus);
        if (stop == (SIGTRAP | 0x80)) {
            __ptrace_syscall_info info{};
            ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info);
            if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
                call.number = static_cast<long>(info.entry.nr);
                for (int i = 0; i < 6; ++i) call.args[i] = info.entry.args[i];
                if (!sent && interrupt.at(call)) sent = kill(pid, interrupt.signal) == 0;
            } else if (info.op == PTRACE_SYSCALL_INFO_EXIT && call.number == SYS_openat &&
                       (call.args[2] & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL) &&
                       info.exit.rval >= 0) {
                call.made_files.push_back(info.exit.rval);
            }
        } else if (sent && stop == interrupt.signal) {
            ptrace(PTRACE_DETACH, pid, 0, stop);
            return false;
        } else {
            pass_on = stop;  // another signal: delivered as it came
        }
    }
}

}  // namespace

run_result run_kurvo(const run_options& options) {
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
    if ((options.stdout_socket ? socketpair(AF_UNIX, SOCK_STREAM, 0, out_pipe) : pipe(out_pipe)) !=
        0)
        throw std::runtime_error("pipe failed");

    std::vector<std::string> args{options.program.empty() ? KURVO_BINARY : options.program};
    std::vector<std::string> env = options.env;
    if (windows_program()) {
        args = {std::string(KURVO_SOURCE_DIR) + "/tests/windows/run-exe",
                std::getenv("KURVO_TEST_WINDOWS_EXE")};
        for (const char* name : {"KURVO_WINE_HOME", "PATH"})
            if (const char* value = std::getenv(name))
                env.push_back(std::string(name) + "=" + value);
    }
    if (options.unprivileged && geteuid() == 0 && !windows_program())
        args[0] = copy_for_every_user(args[0]);
    args.insert(args.end(), options.args.begin(), options.args.end());
    bool display_given = false;
    for (const auto& e : env)
        if (e.rfind("KURVO_DISPLAY=", 0) == 0) display_given = true;
    if (!display_given) env.push_back("KURVO_DISPLAY=none");

    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    // Closed by the exec: until then the child is a copy of this process,
    // whose memory is not the program's.
    int exec_pipe[2];
    if (pipe2(exec_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        close(exec_pipe[0]);
        // A new session: no controlling terminal, so /dev/con cannot open.
        setsid();
        if (options.stdin_closed) {
            int null_fd = open("/dev/null", O_RDONLY);
            dup2(null_fd, 0);
        } else {
            dup2(in_pipe[0], 0);
        }
        if (!options.stdin_file.empty()) open_as(options.stdin_file, 0, false);
        // wine maps its whole address range at the start: kurvo.exe runs
        // without the limit.
        if (options.address_space_limit > 0 && !windows_program()) {
            const rlimit limit{options.address_space_limit, options.address_space_limit};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (options.file_size_limit > 0) {
            const rlimit limit{options.file_size_limit, options.file_size_limit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        for (int s : options.ignored) signal(s, SIG_IGN);
        if (options.interrupt.signal != 0) {
            const rlimit no_core{0, 0};  // QUIT, XCPU and others would leave one
            setrlimit(RLIMIT_CORE, &no_core);
        }
        if (!options.working_dir.empty() && chdir(options.working_dir.c_str()) != 0) _exit(124);
        if (options.unprivileged && geteuid() == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
                _exit(126);
            if (access(argv[0], X_OK) != 0) _exit(unprivileged_cannot_run);
        }
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        if (!options.stdout_file.empty()) open_as(options.stdout_file, 1, true);
        if (!options.stderr_file.empty()) open_as(options.stderr_file, 2, true);
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
            close(fd);
        for (int fd : options.closed_fds) close(fd);
        if (options.interrupt.signal != 0) ptrace(PTRACE_TRACEME, 0, 0, 0);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(exec_pipe[1]);
    char ignored;
    while (read(exec_pipe[0], &ignored, 1) < 0 && errno == EINTR) {}
    close(exec_pipe[0]);
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    set_nonblocking(in_pipe[1]);
    set_nonblocking(out_pipe[0]);
    set_nonblocking(err_pipe[0]);
    signal(SIGPIPE, SIG_IGN);

    run_result result;
    // A program under wine can wait seconds for wine's server on a busy
    // machine: the hang detector allows it three times as long.
    const double time_limit = windows_program() ? 3 * options.time_limit : options.time_limit;
    size_t written = 0;
    const std::string& input = options.stdin_data;
    if (options.stdin_closed || input.empty()) {
        close(in_pipe[1]);
        in_pipe[1] = -1;
    }
    bool out_open = true, err_open = true;
    if (options.stdout_reader_gone) {
        close(out_pipe[0]);
        out_open = false;
    }
    // The pipes are served while the program runs, by a thread of their own
    // while the program is followed (only the thread that started it may
    // follow it).
    auto serve_pipes = [&] {
        auto start = std::chrono::steady_clock::now();
        char buffer[65536];
        while (out_open || err_open) {
            double elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (elapsed > time_limit) {
                kill(pid, SIGKILL);
                result.timed_out = true;
                break;
            }
            pollfd fds[3];
            int n = 0;
            if (out_open) fds[n++] = {out_pipe[0], POLLIN, 0};
            if (err_open) fds[n++] = {err_pipe[0], POLLIN, 0};
            if (in_pipe[1] >= 0) fds[n++] = {in_pipe[1], POLLOUT, 0};
            poll(fds, n, 50);
            result.max_rss_kb = std::max(result.max_rss_kb, resident_high_water_kb(pid));
            for (int i = 0; i < n; ++i) {
                if (!fds[i].revents) continue;
                if (fds[i].fd == in_pipe[1]) {
                    ssize_t w = write(in_pipe[1], input.data() + written, input.size() - written);
                    if (w > 0) written += static_cast<size_t>(w);
                    if (w < 0 && errno != EAGAIN) written = input.size();
                    if (written >= input.size()) {
                        close(in_pipe[1]);
                        in_pipe[1] = -1;
                    }
                    continue;
                }
                ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
                if (r > 0) {
                    (fds[i].fd == out_pipe[0] ? result.out : result.err).append(buffer, r);
                } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
                    if (fds[i].fd == out_pipe[0])
                        out_open = false;
                    else
                        err_open = false;
                }
            }
        }
    };
    int wstatus = 0;
    bool reaped = false;
    if (options.interrupt.signal != 0) {
        std::thread pipes(serve_pipes);
        reaped = follow_until_interrupted(pid, options.interrupt, wstatus, result.interrupted);
        pipes.join();
    } else {
        serve_pipes();
    }
    if (in_pipe[1] >= 0) close(in_pipe[1]);
    if (!options.stdout_reader_gone) close(out_pipe[0]);
    close(err_pipe[0]);
    if (!reaped) waitpid(pid, &wstatus, 0);
    if (WIFEXITED(wstatus))
        result.status = WEXITSTATUS(wstatus);
    else if (WIFSIGNALED(wstatus))
        result.status = 128 + WTERMSIG(wstatus);
    return result;
}

bool windows_program() {
    const char* exe = std::getenv("KURVO_TEST_WINDOWS_EXE");
    return exe != nullptr && *exe != '\0';
}

run_outputs run_with_notes(const run_options& options, const std::string& dir, bool notes) {
    const std::string prefix = dir + (notes ? "/notes-" : "/quiet-");
    run_options o = options;
    o.env.push_back("KURVO_SNAPSHOT=" + prefix + "snapshot.png");
    o.env.push_back("KURVO_TRANSCRIPT=" + prefix + "transcript.txt");
    if (!notes) o.env.push_back("KURVO_NOTES=off");
    run_outputs outputs;
    outputs.result = run_kurvo(o);
    struct stat st;
    outputs.snapshot_written = stat((prefix + "snapshot.png").c_str(), &st) == 0;
    outputs.snapshot = read_file(prefix + "snapshot.png");
    outputs.transcript = read_file(prefix + "transcript.txt");
    return outputs;
}

void expect_same_but_the_notes(const run_outputs& noted, const run_outputs& quiet) {
    EXPECT_EQ(noted.result.status, quiet.result.status);
    EXPECT_TRUE(noted.result.out == quiet.result.out) << "the console differs with notes on";
    EXPECT_EQ(noted.snapshot_written, quiet.snapshot_written);
    EXPECT_TRUE(noted.snapshot == quiet.snapshot) << "the picture differs with notes on";
    EXPECT_TRUE(noted.transcript == quiet.transcript) << "the transcript differs with notes on";
}

std::string scratch_dir() { return support::scratch_folder(); }

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

}  // namespace end_to_end
