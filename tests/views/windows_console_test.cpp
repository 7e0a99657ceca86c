// kurvo.exe's text view over the Windows console, run under wine at a
// pseudo-terminal: the last picture, left under the text on the normal
// screen (KURVO_KEEP), is cell for cell what the Linux build leaves at the
// same terminal, and the key typed there ends the run. Built by the Linux
// build and run by tests/windows/run, which names kurvo.exe
// (KURVO_TEST_WINDOWS_EXE) and makes the wine prefix (KURVO_WINE_HOME).
//
// Only that picture is compared: wine's console keeps no VT state of its
// own. It stores what the program writes cell by cell, escape sequences
// too, and passes the cells on to the terminal line by line, wrapping them
// at its width; so a picture drawn by cursor positions (the one shown at
// the key wait, in every protocol) or a sixel or kitty image reaches the
// terminal cut by its line ends, and the terminal's answers typed back are
// read as keys. A picture written in lines, each shorter than the width in
// bytes, goes through whole: the text view in Braille in 256 colours, in a
// terminal wider than its picture (160 columns), and at most 31 rows, past
// which wine's console shows no screen whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/end_to_end/run_kurvo.h"
#include "tests/views/test_support.h"

namespace {

using namespace view_test;

const char* const squares = "; x and its square\n0 0\n1 1\n2 4\n3 9\n4 16\n5 25\n";

// Which program a run is.
enum class build { linux_program, windows_program };

// Runs kurvo (the Linux build, or kurvo.exe under wine) at a terminal of
// the size given on the data file with these settings; once the picture
// is whole (the cursor back home after it, the sixel or kitty image ended)
// a key is typed. answers, when given, is typed once the terminal's
// attributes are asked for.
pty_result run_view(build which, const std::string& data, pty_size size,
                    const std::vector<std::string>& settings, const std::string& answers = "") {
    std::vector<std::string> args;
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "TERM=xterm-256color", "GRAPHICS=4"};
    if (which == build::windows_program) {
        args = {std::string(KURVO_SOURCE_DIR) + "/tests/windows/run-exe",
                std::getenv("KURVO_TEST_WINDOWS_EXE")};
        env.push_back(std::string("KURVO_WINE_HOME=") + std::getenv("KURVO_WINE_HOME"));
    } else {
        args = {KURVO_BINARY};
    }
    args.push_back(data);
    args.push_back("-l");
    args.push_back("\"Squares\"");
    env.insert(env.end(), settings.begin(), settings.end());
    auto child = [args, env]() -> int {
        std::vector<char*> argv, envp;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        ::execve(argv[0], argv.data(), envp.data());
        return 127;
    };
    auto answered = std::make_shared<bool>(answers.empty());
    auto typed = std::make_shared<bool>(false);
    auto respond = [=](const std::string& out) -> pty_action {
        if (!*answered && out.find("\x1b[c") != std::string::npos) {
            *answered = true;
            return answers;
        }
        const size_t last_clear = out.rfind("\x1b[H\x1b[2J");
        const bool drawn = last_clear != std::string::npos &&
                           out.find("\x1b[H", last_clear + 7) != std::string::npos;
        if (!*typed && drawn) {
            *typed = true;
            return std::string("x");
        }
        return {};
    };
    return run_in_terminal(child, size, respond, 30.0);
}

std::string cells_text(const terminal_screen& t) {
    std::string text;
    for (int row = 0; row < t.rows; ++row) {
        for (int column = 0; column < t.columns; ++column) text += t.at(column, row).text;
        text += '\n';
    }
    return text;
}

// The screen once the run has ended: what was written from the return to
// the normal screen on, where the last picture was left.
terminal_screen final_screen(const std::string& out, pty_size size) {
    const size_t at = out.rfind("\x1b[?1049l");
    if (at == std::string::npos) return {};
    return run_terminal(out.substr(at), size.columns, size.rows, true);
}

class windows_console : public testing::Test {
protected:
    void SetUp() override {
        if (!end_to_end::windows_program()) GTEST_SKIP() << "no kurvo.exe named";
        dir_ = end_to_end::scratch_dir();
        end_to_end::write_file(dir_ + "/squares.txt", squares);
    }
    std::string dir_;
};

// Every cell, its character and colours, as on Linux; the title and the
// axes' numbers read as text; the run ended by the key.
TEST_F(windows_console, the_last_picture_of_the_text_view_is_what_linux_leaves) {
    constexpr pty_size sizes[] = {{160, 30, 0, 0}, {200, 31, 0, 0}};
    for (const pty_size size : sizes) {
        SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
        const std::vector<std::string> settings = {"KURVO_DISPLAY=blocks"};
        const pty_result windows =
            run_view(build::windows_program, dir_ + "/squares.txt", size, settings);
        const pty_result linux =
            run_view(build::linux_program, dir_ + "/squares.txt", size, settings);
        ASSERT_FALSE(windows.timed_out) << testing::PrintToString(windows.output);
        EXPECT_EQ(windows.status, 0);
        const terminal_screen kept = final_screen(windows.output, size);
        const terminal_screen expected = final_screen(linux.output, size);
        ASSERT_EQ(kept.cells.size(), expected.cells.size());
        EXPECT_EQ(cells_text(kept), cells_text(expected));
        size_t differing = 0;
        for (size_t i = 0; i < kept.cells.size(); ++i)
            differing += kept.cells[i].fg != expected.cells[i].fg ||
                         kept.cells[i].bg != expected.cells[i].bg;
        EXPECT_EQ(differing, 0u) << "cells in other colours";
        // The first word of each row: the y axis's numbers, then the x
        // axis's first on the row below.
        std::vector<std::string> first_words;
        for (int row = 0; row < size.rows; ++row) {
            const std::string text = row_text(kept, row);
            const size_t first = text.find_first_not_of(' ');
            if (first != std::string::npos)
                first_words.push_back(text.substr(first, text.find(' ', first) - first));
        }
        EXPECT_EQ(first_words,
                  (std::vector<std::string>{"Squares", "25", "20", "15", "10", "5", "0", "0"}));
    }
}

}  // namespace
