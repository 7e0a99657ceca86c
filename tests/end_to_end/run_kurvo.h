// Runs the real kurvo program as a child process and collects what it did.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"

namespace end_to_end {

// The first line every run of kurvo writes on its console.
inline const std::string banner = "KURVO version 2.0, interface version 2.0 for IBM PC \n";

// The id of the user nobody, which is also that of its group: the ordinary
// user that a test running as root lets a run or a file belong to.
constexpr uid_t nobody = 65534;

struct run_result {
    int status = -1;           // exit status, or 128 + signal
    std::string out;           // standard output
    std::string err;           // standard error
    bool timed_out = false;    // killed after the time limit
    bool interrupted = false;  // options.interrupt's signal was sent
    long max_rss_kb = 0;       // the program's peak resident memory, as last
                               // read while it ran (0 if it ended too soon)
};

// Whether this build (the tests and the program alike) has AddressSanitizer,
// under which the program reserves terabytes of shadow address space before
// it starts: no address-space limit lets it run.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool address_sanitized = true;
#else
constexpr bool address_sanitized = false;
#endif
#else
constexpr bool address_sanitized = false;
#endif

// A system call the program enters, as the test sees it (followed with
// ptrace): its number, its arguments, and the descriptors of the files the
// program has made so far (openat with O_CREAT and O_EXCL), in order.
struct system_call {
    long number = -1;
    uint64_t args[6] = {};
    std::vector<int64_t> made_files;
};

// A signal sent to the program as it enters the first system call for which
// at is true; the program is no longer followed once the signal is on its
// way.
struct interruption {
    int signal = 0;  // 0: none
    std::function<bool(const system_call&)> at;
};

struct run_options {
    std::string program;              // the program to run; "": kurvo
    std::vector<std::string> args;    // words after the program name
    std::vector<std::string> env;     // NAME=value; the child gets only these
                                      // (plus KURVO_DISPLAY=none unless given)
    std::string stdin_data;           // fed to the standard input
    bool stdin_closed = false;        // no standard input at all (/dev/null)
    double time_limit = 10.0;         // seconds, a hang detector, not a timing
    size_t address_space_limit = 0;   // bytes of address space for the child
                                      // (RLIMIT_AS); 0 for no limit
    bool unprivileged = false;        // when run as root, the child runs a copy
                                      // of the program as the user nobody, so
                                      // that file permissions apply to it (see
                                      // unprivileged_cannot_run)
    std::string working_dir;          // where the program runs; "": the test's
    std::string stdin_file;           // files opened as the standard streams in
    std::string stdout_file;          // place of the pipes (output appended);
    std::string stderr_file;          // "": the pipe
    std::vector<int> closed_fds;      // descriptors closed before the program runs
    bool stdout_reader_gone = false;  // the reader of the standard output has
                                      // left before the program writes
    bool stdout_socket = false;       // the standard output is a socket, not
                                      // a pipe
    size_t file_size_limit = 0;       // RLIMIT_FSIZE in bytes; 0 for none
    std::vector<int> ignored;         // signals ignored as the program starts,
                                      // as nohup or a shell's trap '' leave them
    interruption interrupt;
};

// The status of an unprivileged run when the user nobody may not run the
// program's copy (the temporary folder closed to that user).
constexpr int unprivileged_cannot_run = 125;

run_result run_kurvo(const run_options& options);

// The program under test is kurvo.exe run under wine (tests/windows/run-exe
// runs it, in the wine home KURVO_WINE_HOME): KURVO_TEST_WINDOWS_EXE names
// it. Its standard streams, files and messages are those of the program
// built here; what only a POSIX system has (signals, resource limits,
// descriptors, links, /dev) is not tested through it.
bool windows_program();

// Skips the test when the program under test is kurvo.exe, saying why.
#define SKIP_FOR_WINDOWS_PROGRAM(why) \
    if (::end_to_end::windows_program()) GTEST_SKIP() << "kurvo.exe: " << (why)

// What a run left: its result, and the snapshot and transcript it wrote
// ("" when none).
struct run_outputs {
    run_result result;
    std::string snapshot, transcript;
    bool snapshot_written = false;
};

// Runs the program as options say, with notes on or off (KURVO_NOTES=off)
// and a snapshot and a transcript in dir, named after the notes setting so
// that a run with notes and one without can be compared.
run_outputs run_with_notes(const run_options& options, const std::string& dir, bool notes);

// The notes are all that differs between the two runs: the same exit
// status, console, picture (or none) and transcript.
void expect_same_but_the_notes(const run_outputs& noted, const run_outputs& quiet);

// A fresh directory for one test's files (support::scratch_folder): removed
// when the test passes, kept and named when it fails.
std::string scratch_dir();

// s with every from in it replaced by to.
std::string replace_all(std::string s, const std::string& from, const std::string& to);

using support::read_file;
using support::write_file;

}  // namespace end_to_end
