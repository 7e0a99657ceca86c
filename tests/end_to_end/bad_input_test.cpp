// Bad and surprising inputs through the real program.
//
// Whatever it is given, kurvo must end within a moment, in bounded memory,
// with one of two sound outcomes: an error is a clear message on the text
// screen before graphics mode, status 1 and no picture; a surprising but
// valid input gives a picture (the snapshot) and status 0. Never a crash, a
// hang, a sanitizer report or a stray word on standard error: with notes
// off it stays empty, and with notes on it holds only well-formed notes,
// while the console, the picture, the transcript and the status stay the
// same. (What each note says is the notes table's, notes_test.cpp.)

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "tests/end_to_end/run_kurvo.h"

namespace {

using end_to_end::replace_all;
using end_to_end::run_kurvo;
using end_to_end::run_options;
using end_to_end::run_outputs;
using end_to_end::run_result;
using end_to_end::run_with_notes;
using end_to_end::scratch_dir;
using end_to_end::write_file;

using end_to_end::banner;

// Where the data come from.
enum class data_via {
    file,             // a data file named first on the command line
    standard_input,   // piped to the standard input
    directory,        // the named "file" is a directory
    unreadable_file,  // a file without read permission
};

enum class outcome {
    picture,  // status 0, a snapshot written
    error,    // status 1, nothing written, the message on the text screen
};

struct bad_input_case {
    std::string name;
    std::vector<std::string> args;  // after the data file, when there is one
    std::string data;
    data_via via;
    outcome expected;
    // Must appear on standard output; "{file}" stands for the data file's path.
    std::string message;
    // Must appear in the transcript of the console (text drawn on the screen).
    std::string drawn_text;
    // The data file's name in the test's folder, and whether it is left
    // unwritten (a file that is not there).
    std::string file_name = "data.txt";
    bool file_missing = false;
};

std::string repeat(const std::string& s, size_t count) {
    std::string r;
    r.reserve(s.size() * count);
    for (size_t i = 0; i < count; ++i) r += s;
    return r;
}

// Bytes from a fixed linear congruential sequence: the same garbage every run.
std::string garbage(size_t size) {
    std::string s;
    uint32_t x = 12345;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        s.push_back(static_cast<char>(x >> 24));
    }
    return s;
}

std::string points(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += std::to_string(i) + " " + std::to_string(i % 17) + "\n";
    return s;
}

std::vector<std::string> numbers(int from, int to) {
    std::vector<std::string> v;
    for (int i = from; i <= to; ++i) v.push_back(std::to_string(i));
    return v;
}

// An option followed by the words given.
std::vector<std::string> option_with(const std::string& option, std::vector<std::string> words) {
    words.insert(words.begin(), option);
    return words;
}

// What the C library prints for one double: the reference for a message
// whose number is long (a %f of 1e300 has 301 digits).
std::string printed(const char* format, double value) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string help_after(const std::string& first_line) {
    return first_line + "sample usage...      kurvo  [data_file] [options]\n";
}

// A text with every printf directive and escape byte a format could trip on.
const std::string nasty_text = repeat("%s%n%d%%\x1b[2J\x07\\x", 800).substr(0, 10240);

const std::string two_points = "1 2\n3 4\n";
const std::string thousand_digits = repeat("1", 1000);

std::vector<bad_input_case> bad_input_cases() {
    using enum data_via;
    using enum outcome;
    std::vector<bad_input_case> cases = {
        // Numbers that are not finite or not numbers at all. The words nan
        // and inf are not decimal numbers: a data line holding them supplies
        // no number (its coordinates are 0); after an option they are not
        // numeric-looking, so they are taken as an option of their own.
        {"nan_in_data", {}, "nan 1\n2 3\n4 nan\n", file, picture, "", ""},
        {"inf_in_data", {}, "inf -inf\n1 2\n-infinity 5\n", file, picture, "", ""},
        {"overflow_in_data", {}, "1 2\n1e400 3\n", file, error, "number out of range: 1e400\n", ""},
        {"overflow_in_data_y", {}, "1 -1e400\n", file, error, "number out of range: -1e400\n", ""},
        // Too small for a double is a number all the same: 0 or a subnormal.
        {"underflow_in_data", {}, "1e-400 2\n3 -1e-400\n4 5\n", file, picture, "", ""},
        {"underflow_after_option", {"-x", "1e-400", "1e-330"}, two_points, file, picture, "", ""},
        {"hex_and_words_in_data", {}, "0x10 0x20\n1e 2e\n+-3 4\n.5 .\n", file, picture, "", ""},
        // A line is read in pieces of 199 characters, so a thousand digits
        // become six numbers of at most 199 digits, all finite.
        {"thousand_digits_in_data", {}, thousand_digits + " 2\n", file, picture, "", ""},
        {"nan_after_option",
         {"-x", "nan"},
         two_points,
         file,
         error,
         help_after("nan isn't a legal argument \n\n"),
         ""},
        {"inf_after_option",
         {"-y", "0", "inf"},
         two_points,
         file,
         error,
         help_after("inf isn't a legal argument \n\n"),
         ""},
        {"overflow_after_option",
         {"-x", "1e400"},
         two_points,
         file,
         error,
         "number out of range: 1e400\n",
         ""},
        {"thousand_digits_after_option",
         {"-y", "0", thousand_digits},
         two_points,
         file,
         error,
         "number out of range: " + thousand_digits + "\n",
         ""},
        {"nan_after_layout_option",
         {"-h", "nan"},
         two_points,
         file,
         error,
         help_after("argument missing for switch -h"),
         ""},

        // The largest doubles, together: ranges whose width overflows a
        // double. Limits beyond 1e307 cannot be scaled to a tidy step and
        // are refused before graphics mode; up to 1e307 they are plotted.
        {"extremes_1e308",
         {},
         "1e308 -1e308\n-1e308 1e308\n",
         file,
         error,
         "axis limit -1e+308 out of range\n",
         ""},
        {"extremes_dbl_max",
         {},
         "1.7976931348623157e308 -1.7976931348623157e308\n"
         "-1.7976931348623157e308 1.7976931348623157e308\n1e308 -1e308\n",
         file,
         error,
         "axis limit -1.79769e+308 out of range\n",
         ""},
        {"extremes_1e307", {}, "1e307 -1e307\n-1e307 1e307\n", file, picture, "", ""},
        {"abscissas_overflowing",
         {"-a", "1e306", "0"},
         points(200),
         file,
         error,
         "axis limit inf out of range\n",
         ""},

        // One point, and several equal points, at small and huge magnitudes.
        {"one_point_at_0", {}, "0 0\n", file, picture, "", ""},
        {"one_point_at_1e16", {}, "1e16 1e16\n", file, picture, "", ""},
        {"one_point_at_1e300", {}, "1e300 -1e300\n", file, picture, "", ""},
        {"one_point_at_denormal", {}, "5e-324 5e-324\n", file, picture, "", ""},
        {"equal_points_at_0", {}, repeat("0 0\n", 3), file, picture, "", ""},
        {"equal_points_at_1e16", {}, repeat("1e16 1e16\n", 3), file, picture, "", ""},
        {"equal_points_at_1e300", {}, repeat("1e300 1e300\n", 3), file, picture, "", ""},
        {"equal_points_at_denormal", {}, repeat("5e-324 -5e-324\n", 3), file, picture, "", ""},
        {"equal_points_log", {"-xl", "-yl"}, repeat("100 1e300\n", 3), file, picture, "", ""},

        // Limits equal and reversed, linear and logarithmic.
        {"linear_limits_equal",
         {"-x", "5", "5", "-y", "-2", "-2"},
         two_points,
         file,
         picture,
         "",
         ""},
        {"linear_limits_reversed",
         {"-x", "10", "1", "-y", "4", "-4"},
         two_points,
         file,
         picture,
         "",
         ""},
        {"log_limits_equal",
         {"-xl", "10", "10", "-yl", "1", "1"},
         two_points,
         file,
         picture,
         "",
         ""},
        {"log_limits_reversed",
         {"-xl", "1000", "10", "-yl", "100", "1"},
         two_points,
         file,
         picture,
         "",
         ""},
        {"log_limits_huge_range", {"-xl", "1e-300", "1e300"}, two_points, file, picture, "", ""},

        // Logarithmic axes with zero or negative data or limits.
        {"log_x_zero_data",
         {"-xl"},
         "1 1\n0 2\n",
         file,
         error,
         "nonpositive value along logrithmic axis ",
         ""},
        {"log_y_negative_data",
         {"-yl"},
         "1 1\n2 -3\n",
         file,
         error,
         "nonpositive value along logrithmic axis ",
         ""},
        {"log_zero_limit",
         {"-xl", "0", "10"},
         two_points,
         file,
         error,
         "nonpositive argument 0.000000 for log axis",
         ""},
        {"log_negative_limit",
         {"-yl", "-5"},
         two_points,
         file,
         error,
         "nonpositive argument -5.000000 for log axis",
         ""},
        {"log_huge_negative_limit",
         {"-yl", "-1e300"},
         two_points,
         file,
         error,
         printed("nonpositive argument %f for log axis", -1e300),
         ""},

        // Lines and bytes of every kind.
        {"megabyte_line", {}, "1 2 " + repeat("x", 1 << 20) + "\n3 4\n", file, picture, "", ""},
        {"nul_bytes", {}, std::string("1 2\n\0\0\0 3\n4\0 5 6\n\0", 17), file, picture, "", ""},
        {"crlf_lines", {}, "1 2\r\n3 4 peak\r\n\r\n5 6\r\n", file, picture, "", "peak"},
        {"unterminated_quote", {}, "1 2 \"open\n3 4 \"\n5 6 \"\"\n", file, picture, "", "open"},
        {"binary_garbage", {}, garbage(4096), file, picture, "", ""},
        {"empty_file", {}, "", file, picture, "", ""},
        {"empty_standard_input", {}, "", standard_input, picture, "", ""},
        {"comments_only", {}, ";\n; nothing\n\n   \n", file, picture, "", ""},
        {"million_points", {}, points(1000000), standard_input, picture, "", ""},
        {"data_file_is_directory", {}, "", directory, error, "file {file} not found\n", ""},
        {"data_file_unreadable",
         {},
         two_points,
         unreadable_file,
         error,
         "file {file} not found\n",
         ""},
        {"file_name_with_percent", {}, "", file, picture, "", "", "%s%n%d.txt"},

        // Texts of 10 kB full of printf directives and escape bytes: written
        // as they are, never used as a format.
        {"long_nasty_title", {"-l", nasty_text}, two_points, file, picture, "", nasty_text},
        {"long_nasty_quoted_title",
         {"-l", "\"" + nasty_text, "more\""},
         two_points,
         file,
         picture,
         "",
         nasty_text.substr(0, 60)},
        {"long_nasty_default_label", {"-c", nasty_text}, two_points, file, picture, "", nasty_text},
        {"long_nasty_labels",
         {},
         "1 2 " + nasty_text + "\n3 4 \"" + nasty_text + "\n",
         file,
         picture,
         "",
         nasty_text.substr(0, 150)},
        {"long_nasty_file_name_missing",
         {},
         "",
         file,
         error,
         "file {file} not found\n",
         "",
         repeat("%n%s", 50),
         true},

        // Curve styles: the 201st number after -m is an argument of its own.
        {"curve_styles_300", option_with("-m", numbers(1, 300)), two_points, file, error,
         help_after("201 isn't a legal argument \n\n"), ""},
        {"curve_styles_200", option_with("-m", numbers(-100, 99)), two_points, file, picture, "",
         ""},
        {"curve_styles_extreme",
         {"-m", "99999999999", "-99999999999", "0", "-32768", "32767"},
         two_points,
         file,
         picture,
         "",
         ""},

        // Layout fractions of zero, negative and huge sizes.
        {"height_0", {"-h", "0"}, two_points, file, picture, "", ""},
        {"width_0", {"-w", "0"}, two_points, file, picture, "", ""},
        {"height_and_width_0_no_numbers",
         {"-h", "0", "-w", "0", "-n"},
         two_points,
         file,
         picture,
         "",
         ""},
        {"negative_fractions",
         {"-h", "-1", "-w", "-0.5", "-r", "-2", "-u", "-3"},
         two_points,
         file,
         picture,
         "",
         "invalid viewport"},
        {"huge_fractions",
         {"-h", "1e300", "-w", "1e308", "-r", "1e308", "-u", "1e300"},
         two_points,
         file,
         picture,
         "",
         "invalid viewport"},
        {"tiny_fractions",
         {"-h", "1e-300", "-w", "5e-324", "-l", "tiny"},
         two_points,
         file,
         picture,
         "",
         ""},
        {"huge_grid_style", {"-g", "99999999999999999999"}, two_points, file, picture, "", ""},
        {"negative_grid_style", {"-g", "-7"}, two_points, file, picture, "", ""},
        // More words than a 16-bit count holds.
        {"seventy_thousand_options", std::vector<std::string>(70000, "-b"), two_points, file,
         picture, "", ""},
        {"seventy_thousand_numbers", option_with("-x", std::vector<std::string>(70000, "1")),
         two_points, file, error, help_after("1 isn't a legal argument \n\n"), ""},
        {"huge_abscissa_step",
         {"-a", "1e308", "-1e308"},
         "1\n2\n3\n4\n",
         file,
         error,
         "axis limit -1e+308 out of range\n",
         ""},
    };

    // Every option at the end of the line without its value.
    for (const char* option : {"-c", "-g", "-h", "-l", "-r", "-u", "-w"})
        cases.push_back({std::string("missing_value_") + (option + 1),
                         {option},
                         two_points,
                         file,
                         error,
                         help_after(std::string("argument missing for switch ") + option),
                         ""});
    // Options that may come without numbers, at the end of the line.
    for (const char* option : {"-a", "-b", "-d", "-m", "-n", "-t", "-x", "-y", "-xl", "-yl"})
        cases.push_back({std::string("no_numbers_") + (option + 1),
                         {option},
                         "1 2\n3 4\n",
                         file,
                         picture,
                         "",
                         ""});

    return cases;
}

// An address-space limit is set only in the builds without AddressSanitizer
// (end_to_end::address_sanitized); the peak resident memory is checked in
// every build.
constexpr size_t address_space_limit = end_to_end::address_sanitized ? 0 : size_t{256} << 20;
constexpr long resident_limit_kb = 256 * 1024;

// Names a case by its name in test reports, not by its bytes.
void PrintTo(const bad_input_case& c, std::ostream* os) { *os << c.name; }

class bad_input : public testing::TestWithParam<bad_input_case> {};

// Every line of err is a note: "kurvo: ", printable text (the words of the
// input with their control bytes made visible) and a line end; a bounded
// number of bounded lines.
void expect_only_notes(const std::string& err) {
    std::size_t lines = 0;
    for (std::size_t at = 0; at < err.size();) {
        const std::size_t end = err.find('\n', at);
        ASSERT_NE(end, std::string::npos) << "a note without its line end: " << err.substr(at);
        const std::string line = err.substr(at, end - at);
        EXPECT_EQ(line.rfind("kurvo: ", 0), 0u) << line;
        EXPECT_LT(line.size(), 800u) << line;
        for (unsigned char b : line) EXPECT_FALSE(b < 0x20 || b == 0x7F) << line;
        ++lines;
        at = end + 1;
    }
    EXPECT_LE(lines, 40u) << err;
}

TEST_P(bad_input, ends_soundly) {
    const bad_input_case& c = GetParam();
    std::size_t command_line = 0;
    for (const std::string& arg : c.args) command_line += arg.size() + 1;
    if (command_line > 32000) {
        SKIP_FOR_WINDOWS_PROGRAM("a command line there holds at most 32767 characters");
    }
    const std::string dir = scratch_dir();
    std::string data_path = dir + "/" + c.file_name;

    run_options options;
    switch (c.via) {
    case data_via::file:
        if (!c.file_missing) write_file(data_path, c.data);
        options.args.push_back(data_path);
        break;
    case data_via::standard_input:
        options.stdin_data = c.data;
        break;
    case data_via::directory:
        data_path = dir + "/folder";
        ASSERT_EQ(mkdir(data_path.c_str(), 0755), 0);
        options.args.push_back(data_path);
        break;
    case data_via::unreadable_file:
        // Root reads a file whatever its permissions: the program then runs
        // as an ordinary user, for whom the folder is open.
        write_file(data_path, c.data);
        ASSERT_EQ(chmod(data_path.c_str(), 0), 0);
        ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
        options.unprivileged = true;
        options.args.push_back(data_path);
        break;
    }
    options.args.insert(options.args.end(), c.args.begin(), c.args.end());
    options.time_limit = 5.0;  // a hang detector, not a timing
    options.address_space_limit = address_space_limit;
    options.env = {"GRAPHICS=4"};

    // The case runs with notes off, then on: the notes are all that differs.
    const run_outputs quiet = run_with_notes(options, dir, false);
    const run_result& r = quiet.result;
    if (r.status == end_to_end::unprivileged_cannot_run) {
        GTEST_SKIP() << "the user nobody may not reach the temporary folder";
    }

    ASSERT_FALSE(r.timed_out) << "no end within " << options.time_limit << " s";
    EXPECT_LT(r.max_rss_kb, resident_limit_kb);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind(banner, 0), 0u) << r.out.substr(0, 200);
    if (c.expected == outcome::picture) {
        EXPECT_EQ(r.status, 0) << r.out.substr(0, 500);
        EXPECT_EQ(quiet.snapshot.substr(0, 8), "\x89PNG\r\n\x1a\n");
    } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE(quiet.snapshot_written) << "graphics mode was entered";
    }
    if (!c.message.empty()) {
        const std::string message = replace_all(c.message, "{file}", data_path);
        EXPECT_NE(r.out.find(message), std::string::npos)
            << "expected: " << message.substr(0, 300) << "\ngot: " << r.out.substr(0, 600);
    }
    if (!c.drawn_text.empty()) {
        EXPECT_NE(quiet.transcript.find(c.drawn_text), std::string::npos);
    }

    const run_outputs noted = run_with_notes(options, dir, true);
    ASSERT_FALSE(noted.result.timed_out) << "no end within " << options.time_limit << " s";
    EXPECT_LT(noted.result.max_rss_kb, resident_limit_kb);
    expect_same_but_the_notes(noted, quiet);
    expect_only_notes(noted.result.err);
}

INSTANTIATE_TEST_SUITE_P(all, bad_input, testing::ValuesIn(bad_input_cases()),
                         [](const testing::TestParamInfo<bad_input_case>& info) {
                             return info.param.name;
                         });

// ------------------------------------------------------ console volume

// A console output far larger than the program: a default label of 64 kB
// (half the longest single argument Linux passes) written at each of 1000
// points, 65 MB of text. The memory must not grow with the output, the
// transcript's included. (AddressSanitizer's quarantine of freed blocks is
// held small, so that its bookkeeping does not count as the program's.)
TEST(console_volume, a_default_label_at_every_point_keeps_memory_bounded) {
    SKIP_FOR_WINDOWS_PROGRAM("the memory measured would be wine's");
    const std::string dir = scratch_dir();
    write_file(dir + "/data.txt", points(1000));
    run_options options;
    options.args = {dir + "/data.txt", "-c", std::string(65536, 'x')};
    options.env = {"GRAPHICS=4", "KURVO_SNAPSHOT=" + dir + "/snapshot.png",
                   "KURVO_TRANSCRIPT=" + dir + "/transcript.txt",
                   "ASAN_OPTIONS=quarantine_size_mb=4"};
    options.time_limit = 240.0;  // a hang detector, not a timing
    options.address_space_limit = address_space_limit;
    const run_result r = run_kurvo(options);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_LT(r.max_rss_kb, 48 * 1024);
}

}  // namespace
