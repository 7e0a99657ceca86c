// The terminal is put back however kurvo ends, signals included, and while
// it is stopped.
//
// The real program runs in a tmux pane with the text view (blocks):
// while it waits for its key the terminal is in raw mode, on the alternate
// screen, with the cursor hidden. Then it is interrupted (Ctrl-C typed, or a
// signal sent), and the pane must be as it was before: the same terminal
// modes (stty -a, read in the pane before and after), the main screen, the
// cursor shown. Stopped from outside, it gives the terminal back the same
// way, and takes it again when continued in the foreground.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/end_to_end/run_kurvo.h"

namespace {

using end_to_end::read_file;
using end_to_end::scratch_dir;
using end_to_end::write_file;

// Runs a shell command and returns its standard output.
std::string shell(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
    return out;
}

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

bool have_tmux() { return shell("command -v tmux").find("tmux") != std::string::npos; }

// One tmux server of its own (its socket in the test's scratch folder, so
// that it goes with the folder; no configuration file), with one pane of
// 100 by 40 cells. The pane's command runs under /bin/sh: without SHELL
// tmux takes the user's login shell, which for the user nobody (the Windows
// tests' user) is nologin, and the pane would end at once.
class tmux_pane {
public:
    tmux_pane(const std::string& dir, const std::string& command)
        : tmux_("env TERM=xterm-256color SHELL=/bin/sh tmux -S " + quoted(dir + "/tmux.socket") +
                " -f /dev/null ") {
        shell(tmux_ + "new-session -d -s kurvo -x 100 -y 40 " + quoted(command));
    }
    ~tmux_pane() { shell(tmux_ + "kill-server 2>/dev/null"); }

    std::string format(const std::string& what) {
        return trimmed(shell(tmux_ + "display-message -p -t kurvo " + quoted(what)));
    }
    void send_keys(const std::string& keys) { shell(tmux_ + "send-keys -t kurvo " + keys); }
    std::string capture() { return shell(tmux_ + "capture-pane -p -t kurvo"); }

    static std::string quoted(const std::string& s) { return "'" + s + "'"; }

private:
    std::string tmux_;
};

// Polls until ready() holds, at most a few seconds (a hang detector).
template <typename Ready>
bool wait_for(Ready ready) {
    for (int i = 0; i < 200; ++i) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

struct interruption {
    const char* name;
    const char* keys;    // typed into the pane, or nullptr
    const char* signal;  // sent to kurvo by kill, or nullptr
    int shell_status;    // what the pane's shell reports: 128 + the signal
};

constexpr interruption interruptions[] = {
    {"ctrl_c_typed", "C-c", nullptr, 130},
    {"sigint_sent", nullptr, "INT", 130},
    {"sigterm_sent", nullptr, "TERM", 143},
    {"sighup_sent", nullptr, "HUP", 129},
    {"sigquit_sent", nullptr, "QUIT", 131},
    // Ctrl-Z at the key wait is a key, as on the PC: the run ends normally.
    {"ctrl_z_typed", "C-z", nullptr, 0},
};

class terminal_restore : public testing::TestWithParam<interruption> {};

TEST_P(terminal_restore, after_an_interruption_the_pane_is_as_before) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    const interruption& c = GetParam();
    const std::string dir = scratch_dir();
    write_file(dir + "/data.txt", "0 0\n1 3\n2 1\n3 4\n");
    // The pane's shell survives the interruption (a trap, which its child
    // does not inherit) to read the terminal's modes once more.
    const std::string q = "'" + dir;
    std::string script = "trap : INT TERM HUP QUIT\n";
    script += "ulimit -c 0\n";
    script += "stty -a > " + q + "/before.txt'\n";
    script += "KURVO_DISPLAY=blocks GRAPHICS=4 sh -c 'echo $$ > \"$0\"; exec \"$1\" \"$2\"' " + q +
              "/pid' '" + KURVO_BINARY + "' " + q + "/data.txt'\n";
    script += "echo $? > " + q + "/status'\n";
    script += "stty -a > " + q + "/after.txt'\n";
    script += "touch " + q + "/done'\n";
    script += "sleep 30\n";
    write_file(dir + "/run.sh", script);
    tmux_pane pane(dir, "sh " + dir + "/run.sh");

    // Waiting for its key: raw mode on the pane's terminal, alternate screen.
    const std::string tty = pane.format("#{pane_tty}");
    ASSERT_TRUE(wait_for([&] {
        return pane.format("#{alternate_on}") == "1" &&
               shell("stty -a -F " + tty + " 2>/dev/null").find("-icanon") != std::string::npos;
    })) << "kurvo never showed its picture";
    EXPECT_EQ(pane.format("#{cursor_flag}"), "0") << "the cursor is hidden while the picture shows";

    if (c.keys) pane.send_keys(c.keys);
    if (c.signal) shell("kill -" + std::string(c.signal) + " " + trimmed(read_file(dir + "/pid")));

    ASSERT_TRUE(wait_for([&] { return access((dir + "/done").c_str(), F_OK) == 0; }))
        << "kurvo did not end";
    EXPECT_EQ(trimmed(read_file(dir + "/status")), std::to_string(c.shell_status));
    const std::string before = read_file(dir + "/before.txt");
    EXPECT_NE(before, "");
    EXPECT_EQ(read_file(dir + "/after.txt"), before);
    EXPECT_EQ(pane.format("#{alternate_on}"), "0");
    EXPECT_EQ(pane.format("#{cursor_flag}"), "1");
}

INSTANTIATE_TEST_SUITE_P(all, terminal_restore, testing::ValuesIn(interruptions),
                         [](const testing::TestParamInfo<interruption>& info) {
                             return std::string(info.param.name);
                         });

// ------------------------------------------------------------- stopping

// kill -TSTP while the picture shows: the terminal is the shell's again, as
// before the run, until kurvo is continued in the foreground, when it takes
// the terminal again and draws the picture; then a key ends the run as
// usual. Continued in the background (the shell's job control has taken the
// terminal), it leaves the terminal alone and is not stopped again, until
// the shell brings it to the foreground (fg, which need not continue it).
enum class continued {
    in_the_foreground,  // kill -CONT while kurvo's job still has the terminal
    by_fg,              // the shell took the terminal; fg continues kurvo
    in_the_background,  // kill -CONT after the shell took the terminal, then fg
    // bg, then a line typed for the shell (as "fg" is typed) while kurvo
    // waits for its key in the background, then fg.
    by_bg_then_fg,
};

struct stop_case {
    const char* name;
    continued how;
    bool help_screen;  // the text-mode key wait of "kurvo ?", single keys on the terminal
};

constexpr stop_case stop_cases[] = {
    {"continued_in_the_foreground", continued::in_the_foreground, false},
    {"brought_back_by_fg", continued::by_fg, false},
    {"continued_in_the_background_then_brought_to_the_foreground", continued::in_the_background,
     false},
    {"sent_to_the_background_by_bg_then_brought_back_by_fg", continued::by_bg_then_fg, false},
    {"help_screen_continued_in_the_foreground", continued::in_the_foreground, true},
    {"help_screen_brought_back_by_fg", continued::by_fg, true},
};

void PrintTo(const stop_case& c, std::ostream* os) { *os << c.name; }

class terminal_stop : public testing::TestWithParam<stop_case> {};

TEST_P(terminal_stop, a_stop_gives_the_terminal_back_and_the_foreground_takes_it_again) {
    SKIP_FOR_WINDOWS_PROGRAM("a console program is not stopped and continued by job control");
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    const stop_case& c = GetParam();
    const bool job_control = c.how != continued::in_the_foreground;
    const std::string dir = scratch_dir();
    write_file(dir + "/data.txt", "0 0\n1 3\n2 1\n3 4\n");
    const std::string q = "'" + dir;
    // With job control the shell takes the terminal back when kurvo stops,
    // goes on with the script, and brings kurvo back with fg on a sign from
    // the test. Without it, the script is itself a job of the pane's shell,
    // so that kurvo's process group may stop (an orphaned one may not).
    std::string script = std::string(job_control ? "set -m\n" : "") + "stty -a > " + q +
                         "/before.txt'\n"
                         "KURVO_DISPLAY=blocks GRAPHICS=4 sh -c 'echo $$ > \"$0\"; exec \"$1\" "
                         "\"$2\"' " +
                         q + "/pid' '" + KURVO_BINARY + "' " +
                         (c.help_screen ? "'?'" : q + "/data.txt'") + "\n";
    if (job_control) script += "touch " + q + "/stopped'\n";
    // The shell goes on as soon as kurvo stops: bg waits until the test has
    // seen the stop, which would otherwise last only as long as bash takes.
    if (c.how == continued::by_bg_then_fg)
        script += "while [ ! -e " + q + "/seen' ]; do sleep 0.05; done\nbg\ntouch " + q +
                  "/backgrounded'\nwhile [ ! -e " + q +
                  "/typed' ]; do sleep 0.05; done\nread -r line\necho \"read $line\"\n";
    if (job_control) script += "while [ ! -e " + q + "/go' ]; do sleep 0.05; done\nfg\n";
    script += "echo $? > " + q + "/status'\nstty -a > " + q + "/after.txt'\ntouch " + q +
              "/done'\nsleep 30\n";
    write_file(dir + "/run.sh", script);
    tmux_pane pane(dir, job_control ? "bash " + dir + "/run.sh"
                                    : "bash -c \"set -m; bash " + dir + "/run.sh; exit\"");
    const std::string tty = pane.format("#{pane_tty}");
    auto modes = [&] { return shell("stty -a -F " + tty + " 2>/dev/null"); };
    auto showing = [&] {
        return (c.help_screen ||
                (pane.format("#{alternate_on}") == "1" && pane.format("#{cursor_flag}") == "0")) &&
               modes().find("-icanon") != std::string::npos;
    };
    auto given_back = [&] {
        return pane.format("#{alternate_on}") == "0" && pane.format("#{cursor_flag}") == "1" &&
               modes() == read_file(dir + "/before.txt");
    };
    ASSERT_TRUE(wait_for(showing)) << "kurvo never showed its picture";
    const std::string pid = trimmed(read_file(dir + "/pid"));
    auto state = [&] {
        // Empty once kurvo has ended.
        const std::string stat = read_file("/proc/" + pid + "/stat");
        const size_t name_end = stat.rfind(')');
        return name_end == std::string::npos ? std::string() : stat.substr(name_end + 2, 1);
    };

    shell("kill -TSTP " + pid);
    ASSERT_TRUE(wait_for([&] { return state() == "T"; })) << "kurvo did not stop";
    EXPECT_TRUE(given_back()) << "the terminal was not given back";
    if (job_control) {
        ASSERT_TRUE(wait_for([&] { return access((dir + "/stopped").c_str(), F_OK) == 0; }));
    }
    if (c.how == continued::in_the_background) {
        // Waiting for the foreground (in a sleep: it reads no key there),
        // not stopped on the terminal, which stays the shell's.
        shell("kill -CONT " + pid);
        EXPECT_TRUE(wait_for([&] {
            return state() == "S" &&
                   read_file("/proc/" + pid + "/wchan").find("sleep") != std::string::npos;
        })) << "kurvo did not go on waiting for the foreground: "
            << read_file("/proc/" + pid + "/wchan");
        EXPECT_TRUE(given_back());
    }
    if (c.how == continued::by_bg_then_fg) {
        write_file(dir + "/seen", "");
        // Running in the background, the terminal the shell's: the line
        // typed is the shell's to read, none of it a key for kurvo.
        ASSERT_TRUE(wait_for([&] { return access((dir + "/backgrounded").c_str(), F_OK) == 0; }));
        EXPECT_TRUE(wait_for([&] { return state() == "S"; })) << "kurvo did not go on";
        // The line waits for the shell a while, as it does while the
        // shell's editor waits for the keys it is to read.
        pane.send_keys("f g Enter");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        write_file(dir + "/typed", "");
        EXPECT_TRUE(wait_for([&] { return pane.capture().find("read fg") != std::string::npos; }))
            << pane.capture();
        EXPECT_TRUE(wait_for([&] { return state() == "S"; })) << "kurvo stopped on the terminal";
        EXPECT_TRUE(given_back());
    }
    if (c.how == continued::in_the_foreground)
        shell("kill -CONT " + pid);
    else
        write_file(dir + "/go", "");
    ASSERT_TRUE(wait_for(showing)) << "the terminal was not taken again";
    if (!c.help_screen) {
        // The text view's Braille dots (U+2800 to U+28FF: E2 A0 80 to E2 A3 BF).
        auto dots_shown = [&] {
            const std::string screen = pane.capture();
            for (std::size_t at = screen.find('\xe2');
                 at != std::string::npos && at + 1 < screen.size();
                 at = screen.find('\xe2', at + 1)) {
                const auto second = static_cast<unsigned char>(screen[at + 1]);
                if (second >= 0xA0 && second <= 0xA3) return true;
            }
            return false;
        };
        ASSERT_TRUE(wait_for(dots_shown)) << "the picture was not drawn again";
    }

    pane.send_keys("x");
    ASSERT_TRUE(wait_for([&] { return access((dir + "/done").c_str(), F_OK) == 0; }))
        << "kurvo did not end";
    EXPECT_EQ(trimmed(read_file(dir + "/status")), "0");
    EXPECT_EQ(read_file(dir + "/after.txt"), read_file(dir + "/before.txt"));
    EXPECT_EQ(pane.format("#{alternate_on}"), "0");
    EXPECT_EQ(pane.format("#{cursor_flag}"), "1");
}

INSTANTIATE_TEST_SUITE_P(all, terminal_stop, testing::ValuesIn(stop_cases),
                         [](const testing::TestParamInfo<stop_case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
