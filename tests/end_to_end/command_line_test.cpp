// The real program's command line and data input: the exact text and exit
// status of every error end, the help screen, and runs that get through to
// the plot.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/app/help_screen.h"
#include "tests/end_to_end/run_kurvo.h"
#include "tests/support/png_picture.h"

namespace {

using end_to_end::run_kurvo;
using end_to_end::run_options;
using input_test::help_screen;

using end_to_end::banner;

// Runs kurvo with these words and standard input (none at all when empty).
end_to_end::run_result run_with(const std::vector<std::string>& args, const std::string& data) {
    run_options options;
    options.args = args;
    options.stdin_data = data;
    options.stdin_closed = data.empty();
    return run_kurvo(options);
}

std::vector<std::string> two_hundred_and_one_styles() {
    std::vector<std::string> words{"-m"};
    for (int k = 1; k <= 201; ++k) words.push_back(std::to_string(k));
    return words;
}

struct end_case {
    const char* name;
    std::vector<std::string> args;
    std::string data;    // standard input; none at all when empty
    std::string output;  // after the banner
    int status;
};

const end_case end_cases[] = {
    {"help asked for", {"?"}, "", help_screen, 0},
    {"help before other options", {"?", "-x", "oops"}, "", help_screen, 0},
    {"help later is illegal", {"-n", "?"}, "", "? isn't a legal argument \n\n" + help_screen, 1},
    {"unknown option", {"-q"}, "", "-q isn't a legal argument \n\n" + help_screen, 1},
    {"a missing file before a bad option", {"data.txt", "-z"}, "", "file data.txt not found\n", 1},
    {"grid style not numeric", {"-g", "x"}, "", "argument missing for switch -g" + help_screen, 1},
    {"height missing", {"-n", "-h"}, "", "argument missing for switch -h" + help_screen, 1},
    {"title missing", {"-l"}, "", "argument missing for switch -l" + help_screen, 1},
    {"default label missing", {"-c"}, "", "argument missing for switch -c" + help_screen, 1},
    {"log limit zero", {"-xl", "0", "10"}, "", "nonpositive argument 0.000000 for log axis", 1},
    {"log limit negative", {"-yl", "-0.5"}, "", "nonpositive argument -0.500000 for log axis", 1},
    {"limit out of range", {"-x", "-1", "1e999"}, "", "number out of range: 1e999\n", 1},
    {"styles beyond 200", two_hundred_and_one_styles(), "",
     "201 isn't a legal argument \n\n" + help_screen, 1},
    {"missing file", {"/nonexistent/kurvo.dat"}, "", "file /nonexistent/kurvo.dat not found\n", 1},
    {"file name with conversions", {"%s%n%x.dat"}, "", "file %s%n%x.dat not found\n", 1},
    {"option with conversions",
     {"-%n%s"},
     "",
     "-%n%s isn't a legal argument \n\n" + help_screen,
     1},
    {"data value out of range", {}, "1 2\n3 1e999\n", "number out of range: 1e999\n", 1},
    {"data on a log axis", {"-yl"}, "1 10\n2 0\n", "nonpositive value along logrithmic axis ", 1},
};

TEST(command_line_end_to_end, errors_and_help_print_exactly_and_end) {
    for (const end_case& c : end_cases) {
        SCOPED_TRACE(c.name);
        auto result = run_with(c.args, c.data);
        ASSERT_FALSE(result.timed_out);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, banner + c.output);
    }
}

struct good_case {
    const char* name;
    std::vector<std::string> args;
    std::string data;
};

const good_case good_cases[] = {
    {"pairs with labels", {}, "; t v\n0 1\n1 3 peak\n2 2 \"a b\"\n3 5\n"},
    {"automatic abscissas and limits", {"-a", "0.5", "-x", "0", "10", "-g", "2"}, "1\n4\n9\n16\n"},
    {"log axes transposed",
     {"-xl", "-yl", "-t", "-l", "\"Log", "log\""},
     "1 10\n10 100\n100 1000\n"},
    {"a title of conversions", {"-l", "%s%n%s", "-c", "%n"}, "1 1\n2 2\n"},
    {"a long quoted title", {"-l", "\"" + std::string(400, 'T'), "end\""}, "1 1\n2 2\n"},
    {"huge style numbers", {"-m", "99999999999", "-99999999999", "-g", "99999999"}, "1 1\n2 2\n"},
};

// The whole program runs through; the console shows only the banner before
// graphics, and ends with status 0.
TEST(command_line_end_to_end, good_command_lines_end_normally) {
    for (const good_case& c : good_cases) {
        SCOPED_TRACE(c.name);
        auto result = run_with(c.args, c.data);
        ASSERT_FALSE(result.timed_out);
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_EQ(result.out.substr(0, banner.size()), banner);
        EXPECT_EQ(result.out.find("isn't a legal"), std::string::npos);
        EXPECT_EQ(result.out.find("out of range"), std::string::npos);
    }
}

// The points of a named file reach the plot: its label is drawn (and so in
// the transcript), and picture and transcript are those of the same data
// given on the standard input, while the standard input is closed.
TEST(command_line_end_to_end, data_from_a_named_file) {
    const std::string dir = end_to_end::scratch_dir();
    const std::string data = "0 0\n1 1\n2 4 peak\n3 9\n";
    end_to_end::write_file(dir + "/points.dat", data);
    struct plotted {
        end_to_end::run_result result;
        std::string transcript;
        support::png_picture picture;
    };
    auto plot = [&](const std::string& name, std::vector<std::string> args,
                    const std::string& stdin_data) {
        run_options options;
        options.args = std::move(args);
        options.stdin_data = stdin_data;
        options.stdin_closed = stdin_data.empty();
        options.env = {"KURVO_SNAPSHOT=" + dir + "/" + name + ".png",
                       "KURVO_TRANSCRIPT=" + dir + "/" + name + ".txt"};
        plotted p;
        p.result = run_kurvo(options);
        p.transcript = end_to_end::read_file(dir + "/" + name + ".txt");
        p.picture = support::read_png(dir + "/" + name + ".png");
        return p;
    };
    const plotted named = plot("named", {dir + "/points.dat", "-n", "-l", "squares"}, "");
    ASSERT_FALSE(named.result.timed_out);
    EXPECT_EQ(named.result.status, 0) << named.result.out << named.result.err;
    EXPECT_EQ(named.result.out.substr(0, banner.size()), banner);
    EXPECT_NE(named.transcript.find("peak"), std::string::npos) << named.transcript;
    ASSERT_TRUE(named.picture.ok);

    const plotted piped = plot("piped", {"-n", "-l", "squares"}, data);
    ASSERT_TRUE(piped.picture.ok);
    EXPECT_EQ(named.transcript, piped.transcript);
    EXPECT_TRUE(named.picture == piped.picture) << "the named file's plot differs from its data's";
}

// An input without points is no error of the input; the program ends
// without a crash.
TEST(command_line_end_to_end, an_empty_input_does_not_crash) {
    auto result = run_with({}, "");
    ASSERT_FALSE(result.timed_out);
    EXPECT_LT(result.status, 128);
    EXPECT_EQ(result.out.substr(0, banner.size()), banner);
}

}  // namespace
