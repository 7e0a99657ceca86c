// The console at a terminal, through the real program: with the data typed
// at the keyboard the banner (and the note saying so) shows before the
// first line is typed, and at the end the shell's prompt gets a line of its
// own; piped, the console's bytes are exactly the program's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/end_to_end/run_kurvo.h"
#include "tests/support/terminal_run.h"

namespace {

using end_to_end::banner;

// Runs kurvo with its standard streams on a new terminal, waits until the
// terminal shows expected, types typed and collects what the terminal shows
// until the program ends.
support::terminal_run run_kurvo_at_terminal(const std::string& notes, const std::string& expected,
                                            const std::string& typed, const std::string& snapshot) {
    support::terminal_session session;
    session.child = [&](int) {
        const std::string snapshot_setting = "KURVO_SNAPSHOT=" + snapshot;
        const std::string notes_setting = "KURVO_NOTES=" + notes;
        char* envp[] = {const_cast<char*>("KURVO_DISPLAY=none"),
                        const_cast<char*>(snapshot_setting.c_str()),
                        const_cast<char*>(notes_setting.c_str()), nullptr};
        char* argv[] = {const_cast<char*>(KURVO_BINARY), nullptr};
        ::execve(KURVO_BINARY, argv, envp);
        return 127;
    };
    session.expected = expected;
    session.typed = typed;
    return support::run_at_terminal(session);
}

TEST(terminal_console, the_banner_shows_before_typing_and_the_prompt_gets_its_own_line) {
    const std::string dir = end_to_end::scratch_dir();
    // The terminal shows a line end as carriage return and line feed.
    const std::string shown_banner = "KURVO version 2.0, interface version 2.0 for IBM PC \r\n";
    const std::string note = "kurvo: reading points from the keyboard; end with Ctrl-D\r\n";
    for (const std::string notes : {"on", "off"}) {
        SCOPED_TRACE("notes " + notes);
        const std::string snapshot = dir + "/" + notes + ".png";
        const std::string expected = shown_banner + (notes == "on" ? note : "");
        // Ctrl-D at the start of a line ends the input at a terminal.
        const support::terminal_run s =
            run_kurvo_at_terminal(notes, expected, "1 2\n3 4\n\x04", snapshot);
        EXPECT_EQ(s.before_typing, expected);
        EXPECT_EQ(s.status, 0);
        EXPECT_EQ(end_to_end::read_file(snapshot).substr(0, 4), "\x89PNG") << "the plot was made";
        // The driver's machine check leaves one blank on the console's last
        // line; the line is ended before the prompt.
        ASSERT_GE(s.shown.size(), 3u);
        EXPECT_EQ(s.shown.substr(s.shown.size() - 3), " \r\n") << s.shown;
    }
}

// The user's words reach the console as the PC showed them: at a terminal a
// control character the teletype does not act on is its glyph, never a
// command to the terminal (ESC would set the window's title here), in UTF-8
// where the locale's character set is, as '?' where it is not. BEL, which
// the teletype sounds, stays. Piped, the bytes are the program's.
TEST(terminal_console, control_characters_of_the_users_words_show_as_glyphs) {
    const std::string name = "\x1b]0;PWNED\a\x01\x7f\xc2\x9b";
    struct locale_case {
        const char* lang;
        std::string shown;
    };
    const locale_case cases[] = {
        {"LANG=C.UTF-8", "file \xe2\x86\x90]0;PWNED\a\xe2\x98\xba\xe2\x8c\x82? not found"},
        {"LANG=C", "file ?]0;PWNED\a??\xc2? not found"},
    };
    for (const locale_case& c : cases) {
        SCOPED_TRACE(c.lang);
        support::terminal_session session;
        session.child = [&](int) {
            char* envp[] = {const_cast<char*>("KURVO_DISPLAY=none"),
                            const_cast<char*>("KURVO_NOTES=off"), const_cast<char*>(c.lang),
                            nullptr};
            char* argv[] = {const_cast<char*>(KURVO_BINARY), const_cast<char*>(name.c_str()),
                            nullptr};
            ::execve(KURVO_BINARY, argv, envp);
            return 127;
        };
        session.expected = "not found";
        const support::terminal_run s = support::run_at_terminal(session);
        EXPECT_EQ(s.status, 1);
        EXPECT_NE(s.shown.find(c.shown), std::string::npos) << s.shown;
    }
    end_to_end::run_options options;
    options.args = {name};
    options.env = {"LANG=C.UTF-8"};
    const end_to_end::run_result r = end_to_end::run_kurvo(options);
    EXPECT_EQ(r.out, banner + "file " + name + " not found\n");
}

TEST(terminal_console, piped_console_output_is_the_programs_bytes_exactly) {
    end_to_end::run_options options;
    options.stdin_data = "1 2\n3 4\n";
    const end_to_end::run_result r = end_to_end::run_kurvo(options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner + " ") << "no line end added on a pipe";
    EXPECT_EQ(r.err, "");
}

}  // namespace
