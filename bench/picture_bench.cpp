// Time to picture: the real program on a pseudo-terminal that plays a
// terminal, from its start to the last byte of its first picture, for each
// kind of terminal the automatic choice meets. The terminal answers at once,
// so what is measured is the program's own time: starting, the plot, the
// questions and the waits for their answers, and encoding the picture.
//
// KURVO_BENCH_PROGRAM names another kurvo to measure (an older build, say);
// by default the one built beside this benchmark.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"

namespace {

using clock_type = std::chrono::steady_clock;

// The README's planets example, on log-log axes with markers.
constexpr char planets[] =
    "0.387 0.241 Mercury\n0.723 0.615 Venus\n1.0 1.0 Earth\n1.524 1.881 Mars\n"
    "5.203 11.86 Jupiter\n9.537 29.46 Saturn\n19.19 84.01 Uranus\n30.07 164.8 Neptune\n";

// How the terminal answers and what its picture is.
enum class terminal : int64_t {
    sixel,       // xterm -ti vt340: sixel in its attributes, its size limit answered
    kitty,       // kitty: its query answered
    text_view,   // a terminal that answers only its attributes
    text_asked,  // KURVO_DISPLAY=blocks: nothing asked
    tmux_alone,  // tmux without passthrough: only tmux's own attributes come back
    tmux_kitty,  // tmux with passthrough, kitty outside
};

bool inside_tmux(terminal t) { return t == terminal::tmux_alone || t == terminal::tmux_kitty; }

size_t count_of(const std::string& s, const std::string& what, size_t from = 0) {
    size_t n = 0;
    for (size_t at = s.find(what, from); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

// How many of its device attributes queries have been answered: the
// terminal's own (tmux's, inside it) and those passed through tmux to the
// terminal outside.
struct answered_count {
    size_t own = 0, outside = 0;
};

// What the terminal says to what it has been sent since the queries counted
// in answered.
std::string answers(terminal t, const std::string& out, answered_count& answered) {
    std::string a;
    const size_t passed = count_of(out, "\x1b\x1b[c");
    const size_t asked = count_of(out, "\x1b[c") - (inside_tmux(t) ? passed : 0);
    for (; answered.own < asked; ++answered.own) {
        switch (t) {
        case terminal::sixel:
            a += answered.own == 0 ? "\x1b[?62;4c" : "\x1b[?2;0;1000;1000S\x1b[?62;4c";
            break;
        case terminal::kitty:
            a += "\x1b_Gi=31;OK\x1b\\\x1b[?62;c";
            break;
        default:
            a += inside_tmux(t) ? "\x1b[?1;2c" : "\x1b[?62;c";
        }
    }
    if (t == terminal::tmux_kitty)
        for (; answered.outside < passed; ++answered.outside)
            a += "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;c";
    return a;
}

// Whether the first picture has been written whole: each picture ends with
// the cursor sent home, after its image or its characters.
bool picture_done(terminal t, const std::string& out) {
    if (out.size() < 3 || out.compare(out.size() - 3, 3, "\x1b[H") != 0) return false;
    const size_t taken = out.find("\x1b[?1049h");
    if (taken == std::string::npos) return false;
    switch (t) {
    case terminal::sixel:
        return out.find("q\"1;1;", taken) != std::string::npos;
    case terminal::kitty:
    case terminal::tmux_kitty:
        return out.find("a=T", taken) != std::string::npos;
    default:
        return out.find("\xe2\xa0", taken) != std::string::npos ||
               out.find("\xe2\xa1", taken) != std::string::npos;
    }
}

// One run: the seconds from the start to the first picture, or a negative
// number when none came within five seconds.
double time_to_picture(terminal t, const std::string& program, const std::string& data) {
    int master = -1, slave = -1;
    struct winsize size {
        30, 100, 1000, 600
    };
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) return -1;
    const auto start = clock_type::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(master);
        ::setsid();
        ::ioctl(slave, TIOCSCTTY, 0);
        for (int fd = 0; fd < 2; ++fd) ::dup2(slave, fd);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("KURVO_KEEP", "off", 1);
        ::setenv("KURVO_DISPLAY", t == terminal::text_asked ? "blocks" : "auto", 1);
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "TMUX", "STY", "KURVO_SNAPSHOT"})
            ::unsetenv(name);
        if (inside_tmux(t)) ::setenv("TMUX", "/tmp/tmux-0/default,4242,0", 1);
        ::execl(program.c_str(), "kurvo", data.c_str(), "-xl", "0.1", "1000", "-yl", "0.1", "1000",
                "-m", "-5", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(slave);
    std::string out;
    answered_count answered;
    double seconds = -1;
    while (clock_type::now() - start < std::chrono::seconds(5)) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 1) <= 0) continue;
        char buf[65536];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
        if (picture_done(t, out)) {
            seconds = std::chrono::duration<double>(clock_type::now() - start).count();
            break;
        }
        const std::string a = answers(t, out, answered);
        if (!a.empty() && ::write(master, a.data(), a.size()) < 0) break;
    }
    // The key ends the run; what it writes after is read and dropped.
    if (::write(master, "x", 1) < 0) ::kill(child, SIGKILL);
    for (int status = 0; ::waitpid(child, &status, WNOHANG) != child;) {
        pollfd p{master, POLLIN, 0};
        char buf[65536];
        if (::poll(&p, 1, 10) > 0 && ::read(master, buf, sizeof buf) <= 0) {
            ::waitpid(child, &status, 0);
            break;
        }
    }
    ::close(master);
    return seconds;
}

// Argument: the terminal.
void BM_time_to_picture(benchmark::State& state) {
    const char* other = std::getenv("KURVO_BENCH_PROGRAM");
    const std::string program = other != nullptr && *other != '\0' ? other : KURVO_PROGRAM;
    static const std::string data = bench::temporary_file("planets.txt", planets);
    const auto t = static_cast<terminal>(state.range(0));
    for (auto _ : state) {
        const double seconds = time_to_picture(t, program, data);
        if (seconds < 0) {
            state.SkipWithError("no picture within five seconds");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

BENCHMARK(BM_time_to_picture)
    ->ArgName("terminal")
    ->DenseRange(0, 5)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
