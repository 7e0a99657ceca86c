// The run's start and end as the host sees them, and the standard output.
#include "host/process.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "host/files.h"
#include "host/internal.h"
#include "host/messages.h"

namespace host {

host_record record;

namespace {

// Bytes for the standard output wait until a flush, the end, or this much
// has gathered: one write instead of many.
constexpr std::size_t output_flush_threshold = 16384;

// Standard output failed: nothing more is written to it. A reader that went
// away (EPIPE) is no fault of the run; any other error is reported and
// fails it.
void stop_output(int error) {
    record.output_stopped = true;
    if (error == EPIPE) return;
    record.output_write_failed = true;
    std::string message = "kurvo: cannot write standard output: ";
    message += std::strerror(error);
    message += '\n';
    write_error(message);
}

// At the end of a run: a line end on the terminal after a line left open,
// so that the shell's prompt starts a line of its own.
void end_output_line() {
    if (record.output_stopped || !record.output_line_open) return;
    record.output_line_open = false;
    if (is_terminal(standard_output())) (void)write_all(standard_output(), "\n");
}

}  // namespace

void start_process() {
    close_outputs();  // what an earlier run in this process left open
    record = host_record{};
    body::open_standard_descriptors();
    // The handlers are in place before the first temporary file is made.
    body::install_signal_handlers();
}

int finish_process(int status) {
    finish_streamed_outputs();
    flush_standard_output();
    end_output_line();
    close_outputs();
    body::run_terminal_restorers();
    body::remove_signal_handlers();
    if ((record.output_failed || record.output_write_failed) && status == 0) status = 1;
    return status;
}

void standard_output_byte(char c) {
    record.pending_output += c;
    record.output_line_open = c != '\n';
    if (record.pending_output.size() >= output_flush_threshold) flush_standard_output();
}

void flush_standard_output() {
    if (record.pending_output.empty()) return;
    std::string pending;
    pending.swap(record.pending_output);
    if (record.output_stopped) return;
    if (const int error = write_all(standard_output(), pending.data(), pending.size()))
        stop_output(error);
}

namespace testing {

void reset() {
    close_outputs();
    body::reset_signals();
    record = host_record{};
    record.notes_kept = true;
}

}  // namespace testing

}  // namespace host
