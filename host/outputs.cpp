// The table of outputs as every system runs it: which outputs are in use,
// the refusals (an output that is another output's file, a standard
// stream's file or an input's), the messages, and the streamed outputs'
// bytes gathered into pieces. How a file is looked up, written and put in
// place is the body's (host/<os>/output_files.cpp).
#include "host/outputs.h"

#include <cstring>
#include <string>

#include "host/internal.h"
#include "host/messages.h"

namespace host {

namespace {

constexpr std::size_t slot_of(output o) { return static_cast<std::size_t>(o); }

bool in_use(std::size_t slot) {
    const output_request& r = record.outputs[slot];
    return !r.path.empty() && !r.refused;
}

void report_failure(std::size_t slot, const char* reason) {
    std::string message = "kurvo: cannot write ";
    message += output_table[slot].what;
    message += ' ';
    message += shown(record.outputs[slot].path);
    message += ": ";
    message += reason;
    message += '\n';
    write_error(message);
    record.output_failed = true;
}

void finish(std::size_t slot) {
    const body::output_failure failure = body::finish_output(slot);
    if (failure.problem != nullptr)
        report_failure(slot, failure.problem);
    else if (failure.error != 0)
        report_failure(slot, std::strerror(failure.error));
}

// The output is not written at all: what is open of it goes, unchanged.
void refuse(std::size_t slot) {
    record.output_failed = true;
    record.outputs[slot].refused = true;
    body::let_go_output(slot);
}

void refuse(std::size_t slot, const std::string& what) {
    write_error(std::string("kurvo: ") + output_table[slot].setting + " is " + what +
                "; nothing written\n");
    refuse(slot);
}

// The pieces a streamed output is written in: it grows with the console
// output, which a long label at every point can make large.
constexpr std::size_t streamed_piece = 64 * 1024;

}  // namespace

void set_output_path(output o, std::string_view path) {
    record.outputs[slot_of(o)].path.assign(path);
}

void start_outputs() {
    for (std::size_t slot = 0; slot < output_count; ++slot)
        if (in_use(slot)) body::look_up_output(slot, record.outputs[slot].path);
    for (std::size_t a = 0; a < output_count; ++a) {
        for (std::size_t b = a + 1; b < output_count; ++b) {
            if (!in_use(a) || !in_use(b) || !body::same_output(a, b)) continue;
            write_error(std::string("kurvo: ") + output_table[a].setting + " and " +
                        output_table[b].setting + " are the same file " +
                        shown(record.outputs[a].path) + "; nothing written\n");
            refuse(a);
            refuse(b);
        }
    }
    constexpr const char* standard_streams[] = {"the file behind standard input",
                                                "the file behind standard output",
                                                "the file behind standard error"};
    for (std::size_t slot = 0; slot < output_count; ++slot) {
        if (!in_use(slot)) continue;
        const int stream = body::standard_stream_of_output(slot);
        if (stream >= 0) refuse(slot, standard_streams[stream]);
    }
    for (std::size_t slot = 0; slot < output_count; ++slot) {
        if (output_table[slot].content != output_content::streamed) continue;
        record.streamed[slot].clear();
        if (in_use(slot)) body::begin_output(slot);
    }
}

void check_input_file(file f, const char* name) {
    for (std::size_t slot = 0; slot < output_count; ++slot)
        if (in_use(slot) && body::output_is_file(slot, f))
            refuse(slot, "the data file " + shown(name));
}

bool output_wanted(output o) { return in_use(slot_of(o)); }

bool output_receiving(output o) { return body::output_receiving(slot_of(o)); }

void append_output(output o, char c) {
    const std::size_t slot = slot_of(o);
    if (!body::output_receiving(slot)) return;
    std::string& gathered = record.streamed[slot];
    gathered += c;
    if (gathered.size() >= streamed_piece) {
        body::append_output(slot, gathered.data(), gathered.size());
        gathered.clear();
    }
}

void write_whole_output(output o, std::span<const uint8_t> content) {
    const std::size_t slot = slot_of(o);
    if (!in_use(slot)) return;
    // A second content (another graphics mode's end) looks the path up again.
    if (!body::output_looked_up(slot)) body::look_up_output(slot, record.outputs[slot].path);
    body::begin_output(slot);
    body::append_output(slot, reinterpret_cast<const char*>(content.data()), content.size());
    finish(slot);
}

void output_not_made(output o, const char* reason) {
    const std::size_t slot = slot_of(o);
    if (!in_use(slot)) return;
    if (!body::output_looked_up(slot)) body::look_up_output(slot, record.outputs[slot].path);
    body::set_output_problem(slot, reason);
    finish(slot);
}

void finish_streamed_outputs() {
    for (std::size_t slot = 0; slot < output_count; ++slot) {
        if (output_table[slot].content != output_content::streamed || !in_use(slot)) continue;
        std::string& gathered = record.streamed[slot];
        body::append_output(slot, gathered.data(), gathered.size());
        gathered.clear();
        finish(slot);
    }
}

void close_outputs() {
    for (std::size_t slot = 0; slot < output_count; ++slot) body::let_go_output(slot);
}

namespace testing {

namespace {

// The outputs as the run had them while one is redirected.
output_request set_aside[output_count];
bool failed_before = false;

}  // namespace

void redirect_output(output o, const std::string& path) {
    const std::size_t slot = slot_of(o);
    set_aside[slot] = std::move(record.outputs[slot]);
    record.outputs[slot] = output_request{.path = path};
    body::set_output_aside(slot);
    failed_before = record.output_failed;
    record.output_failed = false;
}

bool end_redirect(output o) {
    const std::size_t slot = slot_of(o);
    const bool written = !record.output_failed;
    body::let_go_output(slot);
    body::bring_output_back(slot);
    record.outputs[slot] = std::move(set_aside[slot]);
    record.output_failed = failed_before || !written;
    return written;
}

}  // namespace testing

}  // namespace host
