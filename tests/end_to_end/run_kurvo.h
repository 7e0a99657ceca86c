// Runs the real kurvo program as a child process and collects what it did.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace end_to_end {

struct run_result {
    int status = -1;         // exit status, or 128 + signal
    std::string out;         // standard output
    std::string err;         // standard error
    bool timed_out = false;  // killed after the time limit
    long max_rss_kb = 0;     // the program's peak resident memory, as last
                             // read while it ran (0 if it ended too soon)
};

struct run_options {
    std::vector<std::string> args;   // words after the program name
    std::vector<std::string> env;    // NAME=value; the child gets only these
                                     // (plus KURVO_DISPLAY=none unless given)
    std::string stdin_data;          // fed to the standard input
    bool stdin_closed = false;       // no standard input at all (/dev/null)
    double time_limit = 10.0;        // seconds
    size_t address_space_limit = 0;  // bytes of address space for the child
                                     // (RLIMIT_AS); 0 for no limit
    std::string working_directory;   // where the child runs; empty: here
    bool unprivileged = false;       // when run as root, the child runs as the
                                     // user nobody, so that file permissions
                                     // apply to it (see unprivileged_cannot_run)
};

// The status of an unprivileged run when the user nobody may not run the
// program where it was built.
constexpr int unprivileged_cannot_run = 125;

run_result run_kurvo(const run_options& options);

// A fresh directory for one test's files, removed by nobody (under /tmp).
std::string scratch_dir();

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

}  // namespace end_to_end
