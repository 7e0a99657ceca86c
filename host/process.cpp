// The run's start and end as the host sees them, and the standard output.
#include "host/process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "host/files.h"
#include "host/internal.h"
#include "host/messages.h"
#include "host/outputs.h"
#include "host/terminal.h"

namespace host {

host_record record;

namespace {

constexpr char out_of_memory_message[] = "kurvo: out of memory\n";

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
    message += error_text(error);
    message += '\n';
    write_error(message);
}

// Memory that cannot be had ends the run at once, as coreutils' xalloc_die
// ends a program: no exception has to be made (which may need memory of its
// own), and nothing the run was to write is put in place.
std::new_handler previous_new_handler = nullptr;

[[noreturn]] void on_out_of_memory();

void give_new_handler_back() {
    if (std::get_new_handler() == on_out_of_memory) std::set_new_handler(previous_new_handler);
}

// The process as start_process found it: the terminals put back, the
// signal handlers and the new-handler given back.
void put_process_back() {
    body::run_terminal_restorers();
    body::remove_signal_handlers();
    give_new_handler_back();
}

// Nothing put in place; the message, if any, after the standard output so
// far. Every step is done without taking memory.
void abandon_with(std::string_view message) {
    close_outputs();
    flush_standard_output();
    end_open_line();
    if (!message.empty()) write_error(message);
    put_process_back();
}

void on_out_of_memory() { std::_Exit(finish_out_of_memory()); }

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
    if (std::get_new_handler() != on_out_of_memory)
        previous_new_handler = std::set_new_handler(on_out_of_memory);
}

int finish_process(int status) {
    finish_streamed_outputs();
    flush_standard_output();
    end_open_line();
    close_outputs();
    put_process_back();
    if ((record.output_failed || record.output_write_failed) && status == 0) status = 1;
    return status;
}

void abandon_process() { abandon_with(""); }

int finish_out_of_memory() {
    abandon_with(out_of_memory_message);
    return 1;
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
    give_new_handler_back();
    set_in_place_hook(nullptr);
    body::reset_signals();
    record = host_record{};
    record.notes_kept = true;
}

}  // namespace testing

}  // namespace host
