// The standard output at a terminal: a line left open is ended there at the
// end of the run, and a note begins a line of its own; on a pipe the bytes
// stay exactly the program's.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "host/messages.h"
#include "host/process.h"
#include "tests/support/terminal_run.h"

namespace {

// A run whose standard streams are a pseudo-terminal's, chosen stream by
// stream, with what the terminal showed.

using support::on_terminal;

// The bytes written to the standard output, one by one as the console
// writes them.
void output(std::string_view text) {
    for (char c : text) host::standard_output_byte(c);
}

// Runs entry between the start and the end of a run, with the chosen
// streams on a terminal (the others: the standard output on a pipe, the
// rest on /dev/null), notes on or off.
support::terminal_run run_on_terminal(int streams, void (*entry)(), bool notes) {
    support::terminal_session session;
    session.child = [&](int pipe) {
        support::keep_on_terminal(streams, pipe);
        host::start_process();
        host::set_notes_on(notes);
        entry();
        return host::finish_process(0);
    };
    session.expected_on_pipe = !(streams & int(on_terminal::output));
    return support::run_at_terminal(session);
}

// At the end of a run on a terminal, a line left open is ended, so that the
// shell's prompt begins a line of its own; a note written while the line is
// open begins a line of its own and ends it. On a pipe the bytes stay
// exactly the program's.
TEST(standard_output, an_open_line_is_ended_on_the_terminal_only) {
    struct end_case {
        const char* name;
        int streams;
        bool notes;
        void (*entry)();
        const char* shown;
        const char* piped;
    };
    const end_case cases[] = {
        {"open line", int(on_terminal::output), true, [] { output("banner \n "); },
         "banner \r\n \r\n", ""},
        {"ended line", int(on_terminal::output), true, [] { output("done\n"); }, "done\r\n", ""},
        {"open line on a pipe", int(on_terminal::error), true, [] { output("banner \n "); }, "",
         "banner \n "},
        {"a note after an open line", int(on_terminal::output) | int(on_terminal::error), true,
         [] {
             output("abc");
             host::write_note("n");
             output("de");
         },
         "abc\r\nkurvo: n\r\nde\r\n", ""},
        {"a note after an ended line", int(on_terminal::output) | int(on_terminal::error), true,
         [] {
             output("abc\n");
             host::write_note("n");
         },
         "abc\r\nkurvo: n\r\n", ""},
        {"notes off", int(on_terminal::output) | int(on_terminal::error), false,
         [] {
             output("abc");
             host::write_note("n");
         },
         "abc\r\n", ""},
    };
    for (const end_case& c : cases) {
        const support::terminal_run r = run_on_terminal(c.streams, c.entry, c.notes);
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.shown, c.shown) << c.name;
        EXPECT_EQ(r.piped, c.piped) << c.name;
    }
}

}  // namespace
