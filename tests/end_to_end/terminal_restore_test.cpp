// The terminal is put back however kurvo ends, signals included.
//
// The real program runs in a tmux pane with the text view (blocks):
// while it waits for its key the terminal is in raw mode, on the alternate
// screen, with the cursor hidden. Then it is interrupted (Ctrl-C typed, or a
// signal sent), and the pane must be as it was before: the same terminal
// modes (stty -a, read in the pane before and after), the main screen, the
// cursor shown.

#include <gtest/gtest.h>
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

// One tmux server of its own (its own socket, no configuration file), with
// one pane of 100 by 40 cells.
class tmux_pane {
public:
    explicit tmux_pane(const std::string& command)
        : tmux_("env TERM=xterm-256color tmux -L kurvo-restore-" + std::to_string(getpid()) +
                " -f /dev/null ") {
        shell(tmux_ + "new-session -d -s kurvo -x 100 -y 40 " + quoted(command));
    }
    ~tmux_pane() { shell(tmux_ + "kill-server 2>/dev/null"); }

    std::string format(const std::string& what) {
        return trimmed(shell(tmux_ + "display-message -p -t kurvo " + quoted(what)));
    }
    void send_keys(const std::string& keys) { shell(tmux_ + "send-keys -t kurvo " + keys); }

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
};

class terminal_restore : public testing::TestWithParam<interruption> {};

TEST_P(terminal_restore, after_an_interruption_the_pane_is_as_before) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    const interruption& c = GetParam();
    const std::string dir = scratch_dir();
    write_file(dir + "/data.txt", "0 0\n1 3\n2 1\n3 4\n");
    // The pane's shell survives the interruption (a trap, which its child
    // does not inherit) to read the terminal's modes once more.
    write_file(
        dir + "/run.sh",
        "trap : INT TERM HUP\n"
        "stty -a > '" +
            dir +
            "/before.txt'\n"
            "KURVO_DISPLAY=blocks GRAPHICS=4 sh -c 'echo $$ > \"$0\"; exec \"$1\" \"$2\"' '" +
            dir + "/pid' '" + KURVO_BINARY + "' '" + dir +
            "/data.txt'\n"
            "echo $? > '" +
            dir +
            "/status'\n"
            "stty -a > '" +
            dir +
            "/after.txt'\n"
            "touch '" +
            dir +
            "/done'\n"
            "sleep 30\n");
    tmux_pane pane("sh " + dir + "/run.sh");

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

}  // namespace
