// The table of outputs as every system runs it: which outputs are in use,
// the refusals (an output that is another output's file, pipe or socket, a
// standard stream's, or an input's file), the messages, and the streamed
// outputs' bytes gathered into pieces. How a file is looked up, written and
// put in place is the body's (host/<os>/output_files.cpp).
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
        report_failure(slot, error_text(failure.error));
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

// The refusals of outputs that share a file or a stream. A pipe or a
// socket would mix what else goes there into the output: the message then
// says how to get it whole.
constexpr const char* same_text = "kurvo: %s and %s are the same %s %s; nothing written";
constexpr const char* each_its_own_text = "; give each a file of its own";
constexpr const char* behind_stream_text = "kurvo: %s is the %s behind %s; nothing written";
constexpr const char* its_own_text = "; to get the %s, give it a file of its own: %s=FILE";
constexpr const char* shared_words[] = {"", "file", "pipe", "socket"};
constexpr const char* stream_names[] = {"standard input", "standard output", "standard error"};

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
            if (!in_use(a) || !in_use(b)) continue;
            const body::shared_stream kind = body::same_output(a, b);
            if (kind == body::shared_stream::none) continue;
            std::string message = formatted(
                same_text, output_table[a].setting, output_table[b].setting,
                shared_words[static_cast<int>(kind)], shown(record.outputs[a].path).c_str());
            if (kind != body::shared_stream::file) message += each_its_own_text;
            write_error(message + '\n');
            refuse(a);
            refuse(b);
        }
    }
    const file standard_streams[] = {standard_input(), standard_output(), standard_error()};
    for (std::size_t slot = 0; slot < output_count; ++slot) {
        for (int stream = 0; stream < 3 && in_use(slot); ++stream) {
            const body::shared_stream kind =
                body::output_shares_stream(slot, standard_streams[stream]);
            if (kind == body::shared_stream::none) continue;
            const char* setting = output_table[slot].setting;
            std::string message =
                formatted(behind_stream_text, setting, shared_words[static_cast<int>(kind)],
                          stream_names[stream]);
            if (kind != body::shared_stream::file)
                message += formatted(its_own_text, output_table[slot].what, setting);
            write_error(message + '\n');
            refuse(slot);
        }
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

bool made_by_outputs(file f) {
    for (std::size_t slot = 0; slot < output_count; ++slot)
        if (in_use(slot) && body::output_made_file(slot, f)) return true;
    return false;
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

void (*body::after_in_place_piece)(std::size_t piece) = nullptr;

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

void set_in_place_hook(void (*after_piece)(std::size_t piece)) {
    body::after_in_place_piece = after_piece;
}

}  // namespace testing

}  // namespace host
