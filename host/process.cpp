// The run's start and end as the host sees them, and the standard output.
#include "host/process.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "host/files.h"
#include "host/internal.h"
#include "host/messages.h"
#include "host/terminal.h"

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
    record.terminal_line_open = 0;
    if (error == EPIPE) return;
    record.output_write_failed = true;
    std::string message = "kurvo: cannot write standard output: ";
    message += std::strerror(error);
    message += '\n';
    write_error(message);
}

}  // namespace

void end_open_line() {
    if (!record.terminal_line_open) return;
    record.terminal_line_open = 0;
    (void)write_all(standard_output(), "\n");
}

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
    end_open_line();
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
    if (const int error = write_all(standard_output(), pending.data(), pending.size())) {
        stop_output(error);
        return;
    }
    record.terminal_line_open = pending.back() != '\n' && is_terminal(standard_output());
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
