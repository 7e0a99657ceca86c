// The embedding frame in a program of its own (embedded_program.cpp), run
// as a child as a user runs it: the mode it starts, the picture it saves,
// how it ends, and the notes on the package's reports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/end_to_end/run_kurvo.h"
#include "tests/support/png_picture.h"
#include "tests/support/terminal_run.h"

namespace {

end_to_end::run_options embedded(std::vector<std::string> args) {
    end_to_end::run_options options;
    options.program = KURVO_EMBEDDED_PROGRAM;
    options.args = std::move(args);
    options.stdin_closed = true;
    return options;
}

TEST(embedding_frame, starts_the_mode_asked_for_or_the_one_graphics_names) {
    struct mode_case {
        const char* start;     // the frame's graphics_mode
        const char* graphics;  // the GRAPHICS setting; "" unset
        const char* seen;      // what the drawing saw
    };
    constexpr mode_case cases[] = {
        {"from_setting", "", "mode 6 width 640\n"},
        {"from_setting", "4", "mode 4 width 320\n"},
        {"from_setting", "5", "mode 5 width 320\n"},
        {"4", "", "mode 4 width 320\n"},
        {"5", "6", "mode 5 width 320\n"},
        // A mode of its own number wins over the setting.
        {"6", "4", "mode 6 width 640\n"},
    };
    for (const mode_case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " with GRAPHICS=" + c.graphics);
        end_to_end::run_options options = embedded({"nothing", c.start});
        if (*c.graphics) options.env.push_back(std::string("GRAPHICS=") + c.graphics);
        const end_to_end::run_result r = end_to_end::run_kurvo(options);
        EXPECT_EQ(r.status, 0) << r.err;
        // The driver's machine check writes one blank on the console in
        // text mode, before the mode is set.
        EXPECT_EQ(r.out, std::string(" ") + c.seen);
    }
}

TEST(embedding_frame, saves_the_picture_as_the_screen_returns_to_text_mode) {
    struct end_case {
        const char* what;
        int status;
    };
    // A drawing that returns, and one that ends the run itself.
    constexpr end_case cases[] = {{"line", 0}, {"exit", 3}};
    for (const end_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = end_to_end::scratch_dir();
        end_to_end::run_options options = embedded({c.what, "6"});
        options.env.push_back("KURVO_SNAPSHOT=" + dir + "/picture.png");
        const end_to_end::run_result r = end_to_end::run_kurvo(options);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err, "");
        // Device row 50, columns 10 to 100, is rows 100 and 101 of the
        // 640x400 snapshot, the same columns.
        const support::png_picture picture = support::read_png(dir + "/picture.png");
        ASSERT_TRUE(picture.ok);
        ASSERT_EQ(picture.width, 640);
        ASSERT_EQ(picture.height, 400);
        for (int y : {100, 101}) {
            EXPECT_FALSE(picture.lit(9, y));
            for (int x = 10; x <= 100; ++x) EXPECT_TRUE(picture.lit(x, y)) << x << "," << y;
            EXPECT_FALSE(picture.lit(101, y));
        }
        int lit = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) lit += picture.lit(x, y);
        EXPECT_EQ(lit, 2 * 91) << "only the line is drawn";
    }
}

// The program at a terminal, shown in the text view.
support::terminal_run at_terminal(const char* what, std::string expected, std::string typed) {
    support::terminal_session session;
    session.child = [what](int) {
        char* envp[] = {const_cast<char*>("KURVO_DISPLAY=blocks"), const_cast<char*>("TERM=xterm"),
                        nullptr};
        char* argv[] = {const_cast<char*>(KURVO_EMBEDDED_PROGRAM), const_cast<char*>(what),
                        const_cast<char*>("6"), nullptr};
        ::execve(KURVO_EMBEDDED_PROGRAM, argv, envp);
        return 127;
    };
    session.expected = std::move(expected);
    session.typed = std::move(typed);
    return support::run_at_terminal(session);
}

TEST(embedding_frame, waits_for_a_key_on_a_screen_someone_sees) {
    // The text view shows the drawing's label as characters.
    const support::terminal_run r = at_terminal("reports", "invalid viewport", "x");
    EXPECT_EQ(r.status, 0) << r.shown;
    EXPECT_NE(r.before_typing.find("invalid viewport"), std::string::npos) << r.before_typing;
    EXPECT_EQ(r.before_typing.find("mode 6"), std::string::npos) << "the run ended before the key";
    EXPECT_NE(r.shown.find("mode 6 width 640"), std::string::npos) << r.shown;
}

TEST(embedding_frame, a_drawing_back_in_text_mode_is_not_waited_for) {
    const support::terminal_run r = at_terminal("ended", "mode 6 width 640", "");
    EXPECT_EQ(r.status, 0) << r.shown;
}

TEST(embedding_frame, a_key_wait_on_a_screen_nobody_sees_returns_at_once) {
    const end_to_end::run_result r = end_to_end::run_kurvo(embedded({"key", "4"}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, " key -1\nmode 4 width 320\n");
}

TEST(embedding_frame, notes_each_report_of_the_package_once_the_picture_is_gone) {
    const std::string dir = end_to_end::scratch_dir();
    const end_to_end::run_options options = embedded({"reports", "6"});
    const end_to_end::run_outputs noted = end_to_end::run_with_notes(options, dir, true);
    const end_to_end::run_outputs quiet = end_to_end::run_with_notes(options, dir, false);
    EXPECT_EQ(noted.result.err,
              "kurvo: the package reported on the graphics screen: view plane normal has no "
              "length (2 times)\n")
        << "a label in the words of a report is not one";
    EXPECT_EQ(quiet.result.err, "");
    end_to_end::expect_same_but_the_notes(noted, quiet);
    // The reports and the label are on the console, and so in the transcript.
    EXPECT_EQ(noted.transcript,
              " view plane normal has no length\nview plane normal has no length\ninvalid "
              "viewport");
}

// The program of the package's reference is the example beside the others.
TEST(embedding_frame, the_references_program_is_the_example) {
    const std::string root = KURVO_SOURCE_DIR;
    const std::string reference = end_to_end::read_file(root + "/docs/package.md");
    const std::string example = end_to_end::read_file(root + "/examples/first_picture.cpp");
    const std::string opening = "```cpp\n// A first picture:";
    const std::size_t start = reference.find(opening);
    ASSERT_NE(start, std::string::npos) << "docs/package.md holds no program beginning " << opening;
    const std::size_t code = start + std::string("```cpp\n").size();
    const std::size_t end = reference.find("```\n", code);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(reference.substr(code, end - code), example)
        << "the program in docs/package.md and examples/first_picture.cpp differ";
}

}  // namespace
