// Data input in process: data lines into points and labels, automatic
// abscissas, logarithms, limits, transposition, the reading limits and the
// console device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "host/messages.h"
#include "tests/app/input_harness.h"

namespace {

// Feeds small inputs and option lists to the data reader in process and compares the settings
// record it leaves behind. Most checks are tables: each row calls start_over, which resets the
// layers and loads the standard input, then read_data, which returns nothing for a normal return
// or the exit status if the program ended. The results sit in the global app::settings, so they
// must be checked before the next start_over. The remaining tests cover what a table row cannot
// show, such as read limits, heap shortage and which stream is left open.
struct point {
    double x, y;
};

struct label {
    // Index into the stored points, from 0, not a line number: comment lines and blank lines do
    // not count.
    int point;
    std::string text;
};

struct data_case {
    const char* name;
    // The options only; read_data puts the program name in front.
    std::vector<std::string> arguments;
    std::string data;  // the standard input
    std::vector<point> points;
    std::vector<label> labels;
};

// Expected points are the stored values, after logarithm and transposition. For "-t after -xl" the
// line "10 5" first becomes (1, 5), since log10 of 10 is 1, and is then swapped to (5, 1). Under
// -a, skipped lines use up no abscissa: "5 peak", ";c", a blank line and "7" give 0 and 1. The
// Ctrl-Z literal is split in two because a hex escape takes in every hex digit after it, so
// "\x1a3" would be read as one escape.
const data_case data_cases[] = {
    {"plain pairs", {}, "3 4.5\n-1 2\n", {{3, 4.5}, {-1, 2}}, {}},
    {"a word label", {}, "1 2 peak\n", {{1, 2}}, {{0, "peak"}}},
    {"a quoted label", {}, "1 2 \"high peak\" more\n", {{1, 2}}, {{0, "high peak"}}},
    {"an open quote", {}, "1 2 \"open\n", {{1, 2}}, {{0, "open"}}},
    {"an empty quoted label", {}, "1 2 \"\"\n", {{1, 2}}, {{0, ""}}},
    {"only the first word of a label", {}, "1 2 peak two\n", {{1, 2}}, {{0, "peak"}}},
    {"labels on some points",
     {},
     "1 1\n2 2 b\n3 3\n4 4 \"d d\"\n",
     {{1, 1}, {2, 2}, {3, 3}, {4, 4}},
     {{1, "b"}, {3, "d d"}}},
    // The label search separates at blanks only: 1-tab-2 is one word.
    {"a tab between the numbers", {}, "1\t2 peak\n", {{1, 2}}, {}},
    {"a tab before the label", {}, "1 2\tpeak\n", {{1, 2}}, {}},
    {"a tab in the label", {}, "1 2 pe\tak\n", {{1, 2}}, {{0, "pe\tak"}}},
    {"comments and blank lines", {}, ";x y\n\n   \n\t\n1 2\n;3 4\n", {{1, 2}}, {}},
    // One blank before the ';': not a comment, a point the line does not supply.
    {"a blank before a comment mark", {}, " ;note\n", {{0, 0}}, {}},
    {"a missing ordinate", {}, "5\n", {{5, 0}}, {}},
    {"no number at all", {}, "abc\n", {{0, 0}}, {}},
    {"a second number after text", {}, "abc 5\n", {{0, 0}}, {}},
    {"a number run on", {}, "1-2\n", {{1, -2}}, {}},
    {"a comma", {}, "1,2\n", {{1, 0}}, {}},
    {"a third number is a label", {}, "1 2 3\n", {{1, 2}}, {{0, "3"}}},
    {"nan and inf are no numbers", {}, "nan 5\ninf 6\n2 -infinity\n", {{0, 0}, {0, 0}, {2, 0}}, {}},
    {"a hex float", {}, "0x10 3\n", {{0, 0}}, {}},
    {"an underflow is zero", {}, "1e-400 2\n", {{0, 2}}, {}},
    {"a last line without line feed", {}, "1 2\n3 4", {{1, 2}, {3, 4}}, {}},
    {"carriage returns dropped", {}, "1 2 a\r\n3 4\r\n", {{1, 2}, {3, 4}}, {{0, "a"}}},
    {"Ctrl-Z ends the input",
     {},
     "1 2\n\x1a"
     "3 4\n",
     {{1, 2}},
     {}},
    // Automatic abscissas: one number per line, the label after it.
    {"automatic abscissas", {"-a"}, "5 peak\n;c\n\n7\n", {{0, 5}, {1, 7}}, {{0, "peak"}}},
    {"abscissa step and start",
     {"-a", "0.5", "10"},
     "1\n2\n3\n",
     {{10, 1}, {10.5, 2}, {11, 3}},
     {}},
    {"abscissas start at x_min", {"-a", "-x", "100", "200"}, "1\n2\n", {{100, 1}, {101, 2}}, {}},
    {"a given step keeps start 0", {"-a", "2", "-x", "10"}, "1\n2\n", {{0, 1}, {2, 2}}, {}},
    {"abscissas before -a is read", {"-x", "100", "-a"}, "1\n", {{100, 1}}, {}},
    // Logarithmic axes.
    {"log y values", {"-yl"}, "1 10\n2 100\n3 1000\n", {{1, 1}, {2, 2}, {3, 3}}, {}},
    {"log x values", {"-xl"}, "100 5\n0.1 6\n", {{2, 5}, {-1, 6}}, {}},
    // Generated abscissas count in decades and are not tested.
    {"log x under -a", {"-a", "-xl"}, "4\n5\n", {{0, 4}, {1, 5}}, {}},
    {"-t after -xl", {"-xl", "-t"}, "10 5\n100 7\n", {{5, 1}, {7, 2}}, {}},
};

class read_data_test : public input_test::input_fixture {};

TEST_F(read_data_test, stores_points_and_labels) {
    for (const data_case& c : data_cases) {
        SCOPED_TRACE(c.name);
        // Must come before each run: the record is global, and points or labels of the previous
        // row would otherwise still be in it.
        start_over(c.data);
        auto status = read_data(c.arguments);
        // Tests whether a status is present, not its value: an exit with status 0 would fail here
        // too.
        ASSERT_FALSE(status) << platform::testing::take_console_output();
        const app::plot_settings& s = app::settings;
        // last_point is an index, so the count is one more, and no points means -1. A wrong count
        // ends the test here, before the loop below indexes by the expected size.
        ASSERT_EQ(s.last_point + 1, static_cast<int>(c.points.size()));
        for (size_t i = 0; i < c.points.size(); ++i) {
            // A tolerance is needed because logarithms and stepped abscissas are computed and need
            // not be exact.
            EXPECT_NEAR(s.x_values[i], c.points[i].x, 1e-12) << "point " << i;
            EXPECT_NEAR(s.y_values[i], c.points[i].y, 1e-12) << "point " << i;
        }
        ASSERT_EQ(s.label_count, static_cast<int>(c.labels.size()));
        for (size_t k = 0; k < c.labels.size(); ++k) {
            EXPECT_EQ(s.label_point[k], c.labels[k].point);
            EXPECT_EQ(s.label_text[k], c.labels[k].text);
        }
        // The entry after the last label never names a later point.
        if (s.label_count < app::max_labels && s.label_count > 0) {
            // The bound in the condition keeps this index inside the array when all max_labels
            // entries are used. Labels are stored in point order, so 0 cannot match a point after
            // the last label.
            EXPECT_EQ(s.label_point[s.label_count], 0);
        }
        if (s.label_count == 0) {
            // Without labels the first entry has to be -1, because 0 would name the first point.
            EXPECT_EQ(s.label_point[0], -1);
        }
        EXPECT_EQ(platform::testing::take_console_output(), "");
    }
}

// The four limits are expected as stored, so on a logarithmic axis they are exponents: "-yl 10
// 1e4" expects 1 and 4.
struct limits_case {
    const char* name;
    std::vector<std::string> arguments;
    std::string data;
    double x_min, x_max, y_min, y_max;
};

// A given limit replaces only its own end of the range: with "-x 0" and abscissas 3 and -2, x_min
// is 0 although a point lies at -2, and x_max still comes from the data as 3. A third number after
// -y changes nothing. In "transposed", "-x 0 10" ends up as the y limits, while the second column,
// 20 and 30, supplies x.
const limits_case limits_cases[] = {
    {"from the data", {}, "3 -1\n-2 8\n5 4\n", -2, 5, -1, 8},
    {"x_min given", {"-x", "0"}, "3 -1\n-2 8\n", 0, 3, -1, 8},
    {"both given", {"-x", "0", "50"}, "3 -1\n-2 8\n", 0, 50, -1, 8},
    {"y given with a third", {"-y", "1", "2", "3"}, "3 -1\n", 3, 3, 1, 2},
    {"log y", {"-yl"}, "1 10\n2 100\n3 1000\n", 1, 3, 1, 3},
    {"log limits", {"-yl", "10", "1e4"}, "1 5\n", 1, 1, 1, 4},
    // After -t the x options and the first column are the vertical axis.
    {"transposed", {"-x", "0", "10", "-t"}, "1 20\n2 30\n", 20, 30, 0, 10},
    // The extremes start at the first point, whatever its magnitude.
    {"beyond 1e50", {}, "1e51 1\n1.5e51 2\n", 1e51, 1.5e51, 1, 2},
    {"one point at 1e300", {}, "1e300 -1e300\n", 1e300, 1e300, -1e300, -1e300},
    {"all below -1e50", {}, "-1e60 -3e70\n-2e60 -1e70\n", -2e60, -1e60, -3e70, -1e70},
    // No points: the data limits stay at their start values, beyond every
    // number.
    {"empty input", {}, "", HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL},
    {"only comments", {"-y", "0", "1"}, ";\n\n", HUGE_VAL, -HUGE_VAL, 0, 1},
};

// Equal when the expected value is infinite, else near it.
void expect_limit(double actual, double expected) {
    // For an infinite expected value the difference would be NaN and the scaled tolerance
    // infinite, so only equality is meaningful. Otherwise the tolerance is relative for large
    // values, 1e39 for 1e51, and never drops below 1e-12, which keeps it usable for an expected 0.
    if (std::isinf(expected))
        EXPECT_EQ(actual, expected);
    else
        EXPECT_NEAR(actual, expected, 1e-12 * std::fmax(1.0, std::fabs(expected)));
}

TEST_F(read_data_test, completes_the_limits) {
    for (const limits_case& c : limits_cases) {
        SCOPED_TRACE(c.name);
        start_over(c.data);
        ASSERT_FALSE(read_data(c.arguments)) << platform::testing::take_console_output();
        const app::plot_settings& s = app::settings;
        expect_limit(s.x_min, c.x_min);
        expect_limit(s.x_max, c.x_max);
        expect_limit(s.y_min, c.y_min);
        expect_limit(s.y_max, c.y_max);
    }
}

// A line that does not read as its numbers is still read as a point; the
// note about it goes beside the console, never onto it.
TEST_F(read_data_test, a_line_that_is_not_its_numbers_earns_a_note_beside_the_console) {
    platform::testing::set_standard_input("x;y\n1;2\n");
    EXPECT_FALSE(read_data({}));
    const app::plot_settings& s = app::settings;
    // Both lines count as points: "x;y" supplies no number, and in "1;2" the number ends at the
    // ';', leaving the ordinate 0.
    ASSERT_EQ(s.last_point, 1);
    EXPECT_EQ(s.x_values[1], 1.0);
    EXPECT_EQ(s.y_values[1], 0.0);
    EXPECT_EQ(platform::testing::take_console_output(), "");
    const std::string notes = host::testing::take_notes();
    EXPECT_EQ(notes.rfind("kurvo: standard input:1: \"x;y\" is not two numbers", 0), 0u) << notes;
    EXPECT_NE(notes.find("kurvo: standard input:2: \"1;2\" is not two numbers; read as the point "
                         "(1, 0); for fields separated by ';'"),
              std::string::npos)
        << notes;
}

TEST_F(read_data_test, an_empty_input_has_no_last_point) {
    EXPECT_FALSE(read_data({}));
    // SetUp has already given the standard input no data, so nothing is stored and the index stays
    // one below the first point.
    EXPECT_EQ(app::settings.last_point, -1);
    EXPECT_EQ(app::settings.from_stdin, 1);
}

TEST_F(read_data_test, the_abscissa_ends_one_step_past_the_last_point) {
    platform::testing::set_standard_input("1\n2\n3\n");
    EXPECT_FALSE(read_data({"-a", "0.5", "10"}));
    // The abscissa is advanced after each stored point: 10, 10.5 and 11 are used and 11.5 is left.
    // Halves are exact in binary, so plain equality is enough.
    EXPECT_EQ(app::settings.abscissa_start, 11.5);
}

TEST_F(read_data_test, transposition_swaps_every_axis_setting) {
    platform::testing::set_standard_input("10 5\n100 7\n");
    // Before the swap x is logarithmic with no limits and y has the single limit 3. Afterwards the
    // first column, 10 and 100, is the logarithmic y axis, and the second column, 5 and 7, is x,
    // with its minimum 3 given and its maximum 7 taken from the data.
    EXPECT_FALSE(read_data({"-xl", "-y", "3", "-t"}));
    const app::plot_settings& s = app::settings;
    EXPECT_EQ(s.x_log, 0);
    EXPECT_EQ(s.y_log, 1);
    EXPECT_EQ(s.x_limit_count, 1);
    EXPECT_EQ(s.y_limit_count, 0);
    EXPECT_EQ(s.x_min, 3.0);
    EXPECT_EQ(s.x_max, 7.0);
}

// A line longer than 199 characters arrives in pieces of 199.
TEST_F(read_data_test, long_lines_are_read_in_pieces) {
    std::string first = "1 2" + std::string(196, ' ');  // exactly 199 characters
    // This line has 204 characters. Its first piece of 199 holds "1 2 " and 195 letters, and the
    // last five letters form the next piece.
    std::string label = "1 2 " + std::string(200, 'a');
    platform::testing::set_standard_input(first + "3 4\n" + label + "\n");
    EXPECT_FALSE(read_data({}));
    const app::plot_settings& s = app::settings;
    // "3 4" is a piece of its own; the label's tail "aaaaa" is a point
    // without numbers.
    ASSERT_EQ(s.last_point, 3);
    EXPECT_EQ(s.x_values[1], 3.0);
    EXPECT_EQ(s.y_values[1], 4.0);
    EXPECT_EQ(s.x_values[3], 0.0);
    // The blanks that pad the first line make no label, so the only one belongs to the third
    // piece, point 2.
    ASSERT_EQ(s.label_count, 1);
    EXPECT_EQ(s.label_point[0], 2);
    EXPECT_EQ(std::string(s.label_text[0]), std::string(195, 'a'));
}

// Lines "k 2k" for k = 0 to count - 1.
std::string numbered_lines(int count) {
    std::string data;
    for (int k = 0; k < count; ++k) data += std::to_string(k) + " " + std::to_string(2 * k) + "\n";
    return data;
}

TEST_F(read_data_test, reading_stops_after_the_thousandth_point) {
    std::string path = temp_file("kurvo_input_1005.dat", numbered_lines(1005));

    EXPECT_FALSE(read_data({path}));
    const app::plot_settings& s = app::settings;
    EXPECT_EQ(s.last_point, 999);
    EXPECT_EQ(s.x_values[999], 999.0);
    // The limits cover stored points only: 2 * 999 is 1998, although the file goes on to 2008.
    EXPECT_EQ(s.y_max, 1998.0);
    EXPECT_EQ(s.from_stdin, 0);
    // The rest of the file was not read.
    char line[200];
    // Reading on through the same handle shows that the file is still open and stands just after
    // the thousandth line.
    ASSERT_GT(platform::read_line(s.input, line, sizeof line), 0);
    EXPECT_STREQ(line, "1000 2000\n");
    std::remove(path.c_str());
}

TEST_F(read_data_test, reading_stops_at_the_point_with_the_two_hundredth_label) {
    // Every second line labelled: the 200th label is on point 399.
    std::string data;
    // Odd k carry a label, so label number n is on point 2n - 1 and the 200th on point 399. The
    // 450 lines make sure that the label limit, not the end of the data, stops the reading.
    for (int k = 0; k < 450; ++k) data += std::to_string(k) + " 1" + (k % 2 ? " L\n" : "\n");
    platform::testing::set_standard_input(data);
    EXPECT_FALSE(read_data({}));
    const app::plot_settings& s = app::settings;
    EXPECT_EQ(s.label_count, 200);
    EXPECT_EQ(s.last_point, 399);
    EXPECT_EQ(s.label_point[199], 399);
    EXPECT_EQ(s.x_max, 399.0);
}

TEST_F(read_data_test, labels_without_heap_are_dropped) {
    app::testing::set_heap_blocks(3);  // the point arrays and one label
    platform::testing::set_standard_input("1 1 a\n2 2 b\n3 3 c\n");
    EXPECT_FALSE(read_data({}));
    const app::plot_settings& s = app::settings;
    // Running out of heap for a label loses only that text; the points after it are still stored.
    EXPECT_EQ(s.last_point, 2);
    ASSERT_EQ(s.label_count, 1);
    EXPECT_STREQ(s.label_text[0], "a");
    EXPECT_EQ(platform::testing::take_console_output(), "");
}

struct data_error_case {
    const char* name;
    std::vector<std::string> arguments;
    std::string data;
    // The whole console output, compared exactly: the logarithm message ends in a blank without a
    // line feed, the range message in a line feed.
    std::string output;
};

// A line without numbers reads as 0, which has no logarithm. With "-t -yl" and "5 0" the second
// column is tested as y before the axes are swapped, so the 0 is rejected even though it would
// become x. The range message quotes just the number, without the blanks before it or the label
// after it.
const data_error_case data_error_cases[] = {
    {"log x of 0", {"-xl"}, "1 1\n0 5\n", "nonpositive value along logrithmic axis "},
    {"log y below 0", {"-yl"}, "1 -3\n", "nonpositive value along logrithmic axis "},
    {"a line without numbers on a log axis",
     {"-yl"},
     "word\n",
     "nonpositive value along logrithmic axis "},
    {"transposition comes after the test",
     {"-t", "-yl"},
     "5 0\n",
     "nonpositive value along logrithmic axis "},
    {"an overflowing x", {}, "1 2\n1e999 2 big\n", "number out of range: 1e999\n"},
    {"an overflowing y", {}, "1 \t-2e400\n", "number out of range: -2e400\n"},
    {"an overflowing y under -a", {"-a"}, "1.5e309 x\n", "number out of range: 1.5e309\n"},
};

TEST_F(read_data_test, bad_values_end_the_program) {
    for (const data_error_case& c : data_error_cases) {
        SCOPED_TRACE(c.name);
        start_over(c.data);
        EXPECT_EQ(read_data(c.arguments), 1);
        EXPECT_EQ(platform::testing::take_console_output(), c.output);
    }
}

TEST_F(read_data_test, an_overflowing_label_is_only_text) {
    // The same text ends the program when it stands as an abscissa or ordinate; as the third word
    // it is stored unconverted.
    platform::testing::set_standard_input("1 2 1e999\n");
    EXPECT_FALSE(read_data({}));
    ASSERT_EQ(app::settings.label_count, 1);
    EXPECT_STREQ(app::settings.label_text[0], "1e999");
}

TEST_F(read_data_test, no_heap_for_the_point_arrays) {
    // The arrays take two blocks, so 0 makes the first allocation fail and 1 the second; both must
    // end the same way.
    for (int blocks : {0, 1}) {
        SCOPED_TRACE(blocks);
        start_over();
        app::testing::set_heap_blocks(blocks);
        EXPECT_EQ(read_data({}), 1);
        EXPECT_EQ(platform::testing::take_console_output(), "can't allocate buffer");
    }
}

TEST_F(read_data_test, the_options_reset_curve_styles_before_reading) {
    // Stale values are planted after SetUp has reset the record, so the run itself has to clear
    // them. "-m 3" sets only the first style, and entry 5 must return to 1.
    app::settings.curve_styles[5] = 9;
    app::settings.label_point[0] = 4;
    EXPECT_FALSE(read_data({"-m", "3"}));
    EXPECT_EQ(app::settings.curve_styles[0], 3);
    EXPECT_EQ(app::settings.curve_styles[5], 1);
    EXPECT_EQ(app::settings.label_point[0], -1);
}

// Data from the standard input: the final key comes from the console device.
TEST_F(read_data_test, reopens_the_console_device_after_the_standard_input) {
    // An ordinary file holding one "q" plays the console device, so the character read at the end
    // tells which stream is in use.
    std::string path = temp_file("kurvo_console_device", "q");
    platform::testing::set_console_device(path.c_str());
    platform::testing::set_standard_input("1 2\nleft over\n");
    EXPECT_FALSE(read_data({"-n"}));
    EXPECT_EQ(app::settings.from_stdin, 1);
    ASSERT_NE(app::settings.input, nullptr);
    // The null test alone would also pass if the exhausted standard input had been kept.
    EXPECT_NE(app::settings.input, platform::standard_input());
    EXPECT_EQ(platform::read_char(app::settings.input), 'q');
    std::remove(path.c_str());
}

TEST_F(read_data_test, keeps_the_standard_input_without_a_console_device) {
    platform::testing::set_console_device(nullptr);
    platform::testing::set_standard_input("1 2\n");
    EXPECT_FALSE(read_data({}));
    // With no device to open, the input must stay on the old stream instead of becoming null.
    EXPECT_EQ(app::settings.input, platform::standard_input());
}

TEST_F(read_data_test, a_named_file_is_not_replaced_by_the_console) {
    std::string path = temp_file("kurvo_named.dat", "1 2\n");
    // A different point waits on the standard input, so reading the wrong source would show up as
    // 9 in x_values[0].
    platform::testing::set_standard_input("9 9\n");
    EXPECT_FALSE(read_data({path, "-n"}));
    EXPECT_EQ(app::settings.from_stdin, 0);
    EXPECT_EQ(app::settings.last_point, 0);
    EXPECT_EQ(app::settings.x_values[0], 1.0);
    // -n is given after the file name and still takes effect.
    EXPECT_EQ(app::settings.axis_numbers, 0);
    std::remove(path.c_str());
}

}  // namespace
