// A file written in place (here: one with a second name, which a new file
// renamed over it would not keep) holds the old content whole or the new
// content whole: a signal that comes while it is written ends the run only
// once the file is whole, and runs that write it at the same time write it
// one after the other.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/outputs.h"
#include "host/process.h"
#include "tests/support/ending_signals.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_folder.h"

namespace {

using support::read_file;
using support::write_file;

// A file of two names: the content goes into the file itself.
std::string file_with_two_names(const std::string& dir, const std::string& content) {
    const std::string path = dir + "/picture.png";
    write_file(path, content);
    EXPECT_EQ(::link(path.c_str(), (dir + "/second-name.png").c_str()), 0);
    return path;
}

// In a child process: a run that writes content as its snapshot to path,
// as the emulated PC hands it over, and ends normally.
[[noreturn]] void write_snapshot_and_end(const std::string& path, const std::string& content) {
    host::start_process();
    host::set_output_path(host::output::snapshot, path);
    host::start_outputs();
    const auto* bytes = reinterpret_cast<const uint8_t*>(content.data());
    host::write_whole_output(host::output::snapshot, std::span(bytes, content.size()));
    ::_exit(host::finish_process(0));
}

// The wait status of a child, -1 when it could not be had.
int wait_for(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

int signal_to_send = 0;

void send_signal_after_first_piece(std::size_t piece) {
    if (piece == 1) std::raise(signal_to_send);
}

// The signal arrives after the second of the four pieces: the old content
// (larger, and of other bytes) is still there beyond it. The run ends by the
// signal, and the file holds the new content, whole and no more.
TEST(in_place, a_signal_while_the_file_is_written_waits_until_it_is_whole) {
    const std::string old_content(300000, 'o');
    const std::string new_content(200000, 'n');
    for (int s : support::ending_signals()) {
        SCOPED_TRACE(support::signal_name(s));
        const std::string dir = support::scratch_folder();
        const std::string path = file_with_two_names(dir, old_content);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit no_core{0, 0};  // QUIT, ABRT, SEGV and others would leave one
            ::setrlimit(RLIMIT_CORE, &no_core);
            std::signal(s, SIG_DFL);
            signal_to_send = s;
            host::testing::set_in_place_hook(send_signal_after_first_piece);
            write_snapshot_and_end(path, new_content);
        }
        const int status = wait_for(child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == s) << "wait status " << status;
        const std::string written = read_file(path);
        EXPECT_EQ(written.size(), new_content.size());
        EXPECT_TRUE(written == new_content) << "the file is not the new content whole";
    }
}

// Four runs at once, each writing a content of its own size and bytes into
// the same file, many rounds: the file is always one run's whole content.
TEST(in_place, runs_writing_one_file_at_once_leave_one_run_s_whole_content) {
    constexpr int runs = 4;
    constexpr int rounds = 200;
    std::vector<std::string> contents;
    for (int k = 0; k < runs; ++k)
        contents.emplace_back(static_cast<std::size_t>(90000 + 60000 * k),
                              static_cast<char>('a' + k));
    const std::string dir = support::scratch_folder();
    const std::string path = file_with_two_names(dir, "old content\n");
    int torn = 0;
    for (int round = 0; round < rounds; ++round) {
        // The runs wait at a closed start line: a pipe whose end they read.
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        pid_t children[runs];
        for (int k = 0; k < runs; ++k) {
            children[k] = ::fork();
            ASSERT_GE(children[k], 0);
            if (children[k] == 0) {
                ::close(start[1]);
                char c;
                while (::read(start[0], &c, 1) < 0 && errno == EINTR) {}
                write_snapshot_and_end(path, contents[static_cast<std::size_t>(k)]);
            }
        }
        ::close(start[0]);
        ::close(start[1]);
        for (pid_t child : children) {
            const int status = wait_for(child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
        }
        const std::string written = read_file(path);
        bool whole = false;
        for (const std::string& content : contents) whole = whole || written == content;
        if (!whole) ++torn;
    }
    EXPECT_EQ(torn, 0) << "rounds whose file was no run's whole content, of " << rounds;
}

}  // namespace
