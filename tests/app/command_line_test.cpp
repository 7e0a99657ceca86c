// The command line in process: what each option sets and how many words it
// takes, the order of matching, the title's quoting, and the error ends.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/input_harness.h"

namespace {

using input_test::help_screen;

// One field of the record (or the package's view_debug), by name.
double numeric_field(const std::string& name) {
    // The table is built anew on every call, so it reads the record as the last parse left it.
    // Integer fields and flags are widened to double, which lets one comparison serve them all. A
    // field that a case is to check by name needs an entry here.
    const app::plot_settings& s = app::settings;
    const std::pair<const char*, double> fields[] = {
        {"plot_height", s.plot_height},
        {"plot_width", s.plot_width},
        {"plot_x", s.plot_x},
        {"plot_y", s.plot_y},
        {"abscissa_start", s.abscissa_start},
        {"abscissa_step", s.abscissa_step},
        {"title_given", s.title_given},
        {"axis_numbers", s.axis_numbers},
        {"grid_style", s.grid_style},
        {"break_after_label", s.break_after_label},
        {"default_label_given", s.default_label_given},
        {"transpose", s.transpose},
        {"x_log", s.x_log},
        {"y_log", s.y_log},
        {"x_limit_count", s.x_limit_count},
        {"y_limit_count", s.y_limit_count},
        {"auto_abscissa", s.auto_abscissa},
        {"abscissa_count", s.abscissa_count},
        {"x_min", s.x_min},
        {"x_max", s.x_max},
        {"y_min", s.y_min},
        {"y_max", s.y_max},
        {"curve_styles[0]", s.curve_styles[0]},
        {"curve_styles[1]", s.curve_styles[1]},
        {"curve_styles[2]", s.curve_styles[2]},
        {"curve_styles[3]", s.curve_styles[3]},
        {"curve_styles[4]", s.curve_styles[4]},
        {"curve_styles[199]", s.curve_styles[199]},
        {"view_debug", package::state.view_debug},
    };
    for (const auto& [field, value] : fields)
        if (name == field) return value;
    // A misspelt name fails twice: here by name, and again in the caller, because no EXPECT_NEAR
    // comparison with NaN holds.
    ADD_FAILURE() << "no field " << name;
    return NAN;
}

// One call of parse_option and what it must leave behind. Only the fields listed are checked, so a
// row says nothing about the others.
struct option_case {
    std::vector<std::string> words;  // the option and what follows it
    // Counts the option word itself: {"-n"} gives 1 and {"-g", "2"} gives 2. Words beyond this
    // number are left for the next call.
    int consumed;
    std::vector<std::pair<std::string, double>> fields;
    // A null pointer means the title is not checked, while "" demands an empty one.
    const char* title = nullptr;          // expected title, when one is set
    const char* default_label = nullptr;  // expected default label
};

// Each row starts from a fresh record, so the order of rows does not matter. In "-a 2 5 7 9" the
// step is 2, the start 5 and the count 7 - 5 + 1 = 3 is not what is stored by any limit: the 3 is
// the number of values taken, and the 9 is left over. Whole numbers are held within 16 bits, so
// 99999999999 becomes 32767, and 2.9 is cut to 2. Log limits are stored as powers of ten: "-xl 10
// 1000" gives 1 and 3.
const option_case option_cases[] = {
    {{"-a"},
     1,
     {{"auto_abscissa", 1}, {"abscissa_count", 0}, {"abscissa_step", 1}, {"abscissa_start", 0}}},
    {{"-a", "2", "5", "7", "9"},
     4,
     {{"abscissa_step", 2}, {"abscissa_start", 5}, {"abscissa_count", 3}}},
    {{"-a", "0.5", "-n"}, 2, {{"abscissa_step", 0.5}, {"abscissa_count", 1}, {"axis_numbers", 1}}},
    // A lone "-" matches every name and so is the first one, -a.
    {{"-", "3"}, 2, {{"auto_abscissa", 1}, {"abscissa_step", 3}}},
    {{"-b"}, 1, {{"break_after_label", 1}}},
    // -c takes the next word whatever it is.
    {{"-c", "-n"}, 2, {{"default_label_given", 1}, {"axis_numbers", 1}}, nullptr, "-n"},
    {{"-c", "star"}, 2, {{"default_label_given", 1}}, nullptr, "star"},
    {{"-d"}, 1, {{"view_debug", 1}}},
    {{"-g", "2"}, 2, {{"grid_style", 2}}},
    {{"-g", "0"}, 2, {{"grid_style", 0}}},
    {{"-g", "2.9"}, 2, {{"grid_style", 2}}},
    {{"-g", "e"}, 2, {{"grid_style", 0}}},
    {{"-g", "99999999999"}, 2, {{"grid_style", 32767}}},
    {{"-g", "-99999999999"}, 2, {{"grid_style", -32768}}},
    {{"-h", "0.5"}, 2, {{"plot_height", 0.5}}},
    {{"-h", "e"}, 2, {{"plot_height", 0}}},
    {{"-h", "1e-400"}, 2, {{"plot_height", 0}}},
    {{"-r", "0.1"}, 2, {{"plot_x", 0.1}}},
    {{"-u", "-.2"}, 2, {{"plot_y", -0.2}}},
    {{"-w", "3e-1"}, 2, {{"plot_width", 0.3}}},
    {{"-t"}, 1, {{"transpose", 1}}},
    {{"-n"}, 1, {{"axis_numbers", 0}}},
    {{"-m"}, 1, {{"curve_styles[0]", 1}}},
    {{"-m", "1", "-3", "0", "213"},
     5,
     {{"curve_styles[0]", 1},
      {"curve_styles[1]", -3},
      {"curve_styles[2]", 0},
      {"curve_styles[3]", 213},
      {"curve_styles[4]", 1},
      {"curve_styles[199]", 1}}},
    {{"-m", "12", "x", "5"}, 2, {{"curve_styles[0]", 12}, {"curve_styles[1]", 1}}},
    {{"-m", "70000"}, 2, {{"curve_styles[0]", 32767}}},
    {{"-x", "-5", "5"}, 3, {{"x_min", -5}, {"x_max", 5}, {"x_limit_count", 2}, {"x_log", 0}}},
    {{"-x", "3"}, 2, {{"x_min", 3}, {"x_max", 0}, {"x_limit_count", 1}}},
    {{"-x", "1", "10", "20"}, 4, {{"x_min", 1}, {"x_max", 10}, {"x_limit_count", 3}}},
    {{"-x", "1", "10", "20", "30"}, 4, {{"x_limit_count", 3}}},
    {{"-x"}, 1, {{"x_limit_count", 0}}},
    // Numeric-looking words that hold no number are consumed and counted.
    {{"-x", "e"}, 2, {{"x_min", 0}, {"x_limit_count", 1}}},
    {{"-x", "-", "+", "7"}, 4, {{"x_min", 0}, {"x_max", 0}, {"x_limit_count", 3}}},
    {{"-x", "4", "e", "-t"},
     3,
     {{"x_min", 4}, {"x_max", 0}, {"x_limit_count", 2}, {"transpose", 0}}},
    // Words with other letters do not look numeric and stop the numbers.
    {{"-x", "inf"}, 1, {{"x_limit_count", 0}}},
    {{"-x", "0x10"}, 1, {{"x_limit_count", 0}}},
    {{"-x", "nan"}, 1, {{"x_limit_count", 0}}},
    {{"-y", "2", "8"}, 3, {{"y_min", 2}, {"y_max", 8}, {"y_limit_count", 2}, {"y_log", 0}}},
    {{"-xl", "10", "1000"}, 3, {{"x_min", 1}, {"x_max", 3}, {"x_log", 1}, {"x_limit_count", 2}}},
    {{"-xl"}, 1, {{"x_log", 1}, {"x_limit_count", 0}}},
    {{"-yl", "100"}, 2, {{"y_min", 2}, {"y_log", 1}, {"y_limit_count", 1}}},
    {{"-yl", "0.01", "1e5", "10"}, 4, {{"y_min", -2}, {"y_max", 5}, {"y_log", 1}}},
    // The title.
    {{"-l", "Plot"}, 2, {{"title_given", 1}}, "Plot"},
    {{"-l", "Plot\""}, 2, {{"title_given", 1}}, "Plot\""},
    {{"-l", "\"My", "plot\""}, 3, {{"title_given", 1}}, "My plot"},
    {{"-l", "\"My", "plot\"", "-n"}, 3, {{"axis_numbers", 1}}, "My plot"},
    {{"-l", "\"x", "-n\""}, 3, {{"axis_numbers", 1}}, "x -n"},
    {{"-l", "\"one\""}, 2, {{"title_given", 1}}, "one"},
    {{"-l", "\"cut\"here", "-n"}, 2, {{"axis_numbers", 1}}, "cut"},
    {{"-l", "\"a", "b\"c", "d"}, 3, {}, "a b"},
    {{"-l", "\"\""}, 2, {{"title_given", 1}}, ""},
    {{"-l", "\""}, 2, {{"title_given", 1}}, " "},
    {{"-l", "\"", "\""}, 3, {{"title_given", 1}}, " "},
    {{"-l", "\"", "My", "plot\""}, 4, {}, " My plot"},
    // Words running out before a closing quote: all of them, a blank after each.
    {{"-l", "\"open", "end"}, 3, {{"title_given", 1}}, "open end "},
};

class parse_option_test : public input_test::input_fixture {};

// Runs every row of option_cases through parse_option directly, without the reading of data around
// it, so the count of words taken can be compared as well as the settings.
TEST_F(parse_option_test, sets_the_record_and_counts_the_words_taken) {
    for (const option_case& c : option_cases) {
        SCOPED_TRACE(joined(c.words));
        // Without this a row would inherit flags, limits and styles from the rows before it, since
        // parse_option changes only what its option names.
        start_over();
        int16_t count = static_cast<int16_t>(c.words.size());
        char** arguments = words(c.words);
        int16_t consumed = 0;
        // parse_option can end the program on a bad argument. exit_status turns such an end into a
        // value, and an empty result means that the call returned and consumed was set.
        auto status = exit_status([&] { consumed = app::parse_option(count, arguments); });
        // Tests whether there is a status at all, so even an end with status 0 fails. The
        // assertion leaves the whole test, and the rows after it are not run; the console output
        // is added to show which message was printed.
        ASSERT_FALSE(status) << platform::testing::take_console_output();
        EXPECT_EQ(consumed, c.consumed);
        for (const auto& [name, value] : c.fields) {
            SCOPED_TRACE(name);
            // The tolerance allows for rounding in decimal fractions and logarithms. It is far
            // below 1, so for flags and counts it still demands the exact value.
            EXPECT_NEAR(numeric_field(name), value, 1e-12);
        }
        // The test is on the pointer and not on the text, so the rows that expect an empty title
        // are compared too.
        if (c.title) {
            EXPECT_STREQ(app::settings.title, c.title);
        }
        if (c.default_label) {
            EXPECT_STREQ(app::settings.default_label, c.default_label);
        }
    }
}

// An argument matches a name when it is the beginning of it: "-x" matches both "-x" and "-xl", but
// "-xl" does not match "-x". One argument can therefore fit several names, and the order in which
// parse_option tries them decides which option is taken.
TEST_F(parse_option_test, matches_names_in_the_fixed_order) {
    struct match_case {
        const char* argument;
        const char* name;
        int16_t matches;
    };
    const match_case cases[] = {
        {"-x", "-x", 1}, {"-x", "-xl", 1}, {"-xl", "-x", 0}, {"-", "-a", 1},     {"", "?", 1},
        {"?", "?", 1},   {"??", "?", 0},   {"-l", "-a", 0},  {"-xlz", "-xl", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.argument) + " / " + c.name);
        EXPECT_EQ(app::switch_matches(c.argument, c.name), c.matches);
    }
    // "-x" is taken as -x, so x_log stays 0; "-y" likewise.
    int16_t consumed = app::parse_option(2, words({"-x", "10"}));
    EXPECT_EQ(consumed, 2);
    EXPECT_EQ(app::settings.x_log, 0);
    // Had the word been taken as -xl, the limit would be stored as its logarithm, 1, and not as
    // 10.
    EXPECT_EQ(app::settings.x_min, 10.0);
}

TEST_F(parse_option_test, looks_numeric_accepts_only_number_characters) {
    // The check is on the characters alone, not on their order or on whether a number results:
    // "E.E" and "-" pass, and the empty string passes because it holds no wrong character. A
    // leading blank, a comma or a letter other than e or E is enough to refuse the word.
    const std::pair<const char*, int16_t> cases[] = {
        {"-5", 1}, {"1.5e+3", 1}, {"e", 1},   {"-", 1},  {"", 1},    {"E.E", 1},
        {"5x", 0}, {"-x", 0},     {"inf", 0}, {" 5", 0}, {"0x1", 0}, {"1,5", 0},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(app::looks_numeric(text), expected);
    }
}

TEST_F(parse_option_test, m_takes_at_most_two_hundred_styles) {
    std::vector<std::string> list{"-m"};
    for (int k = 1; k <= 201; ++k) list.push_back(std::to_string(k));
    // The list has 202 words. The option and 200 styles are taken, which makes 201, and the last
    // style is left unread.
    EXPECT_EQ(app::parse_option(static_cast<int16_t>(list.size()), words(list)), 201);
    // Style k + 1 belongs in entry k, so this also shows that the word left over did not overwrite
    // an entry.
    for (int k = 0; k < app::max_curve_styles; ++k) EXPECT_EQ(app::settings.curve_styles[k], k + 1);
}

TEST_F(parse_option_test, a_second_m_fills_again_from_the_first_entry) {
    app::parse_option(4, words({"-m", "5", "6", "7"}));
    // The record is deliberately not reset between the two calls. The second one writes entry 0
    // only, so 6 and 7 from the first remain; entries are not put back to their initial 1.
    app::parse_option(2, words({"-m", "-2"}));
    EXPECT_EQ(app::settings.curve_styles[0], -2);
    EXPECT_EQ(app::settings.curve_styles[1], 6);
    EXPECT_EQ(app::settings.curve_styles[2], 7);
}

TEST_F(parse_option_test, later_limits_keep_the_log_flag_and_earlier_max) {
    app::parse_option(3, words({"-xl", "10", "1000"}));
    // A plain -x after -xl replaces the minimum and the count but leaves x_log and x_max alone.
    // The 0.5 is stored as given, although the log flag is still 1, and x_max remains 3, the
    // logarithm of 1000.
    app::parse_option(2, words({"-x", "0.5"}));
    EXPECT_EQ(app::settings.x_log, 1);
    EXPECT_EQ(app::settings.x_min, 0.5);
    EXPECT_NEAR(app::settings.x_max, 3.0, 1e-15);
    EXPECT_EQ(app::settings.x_limit_count, 1);
}

// A quoted title is kept within its buffer, whatever the length of its
// words; a closing quote still ends it after the room is used up.
TEST_F(parse_option_test, a_long_quoted_title_is_cut_to_its_buffer) {
    // One place of the buffer is kept for the terminating zero.
    const int room = app::title_buffer_size - 1;
    std::vector<std::string> list{"-l", "\"" + std::string(300, 'a')};
    for (int k = 0; k < 20; ++k) list.push_back(std::string(30, 'b'));
    list.push_back("end\"");
    list.push_back("-n");
    int16_t count = static_cast<int16_t>(list.size());
    // The words that no longer fit are still consumed up to the closing quote, so only "-n" is
    // left. If reading stopped when the room ran out, the rest of the title would be taken for
    // options.
    EXPECT_EQ(app::parse_option(count, words(list)), count - 1);
    EXPECT_EQ(std::string(app::settings.title), std::string(room, 'a'));

    // Words that fill the room exactly, and one blank too many.
    std::string exact(room - 4, 'c');
    // The room - 4 letters, a blank and "ddd" come to exactly room characters. The next blank and
    // the "e" are dropped, and the quote after them still closes the title.
    app::parse_option(4, words({"-l", "\"" + exact, "ddd", "e\""}));
    EXPECT_EQ(std::string(app::settings.title), exact + " ddd");
    // Here the first word alone fills the room, so not even the blank after it is kept.
    app::parse_option(3, words({"-l", "\"" + std::string(room, 'f'), "g\""}));
    EXPECT_EQ(std::string(app::settings.title), std::string(room, 'f'));
    // Running out of words with the buffer full.
    app::parse_option(3, words({"-l", "\"" + std::string(room - 1, 'h'), "i"}));
    EXPECT_EQ(std::string(app::settings.title), std::string(room - 1, 'h') + " ");
}

// A whole command line that ends the program, with everything it prints and its exit status.
struct error_case {
    std::vector<std::string> arguments;  // after the program name
    std::string output;                  // the whole console output
    int status;
};

// Position matters: "?" as the first word prints the help and ends with 0, but after an option it
// is an illegal argument and ends with 1. Likewise "e" in first place is taken as a file name. The
// numeric look of a word is tested before its range, so "5e+309x" counts as a missing argument,
// while "5e+309" is out of range.
const error_case error_cases[] = {
    {{"?"}, help_screen, 0},
    {{"?", "-n"}, help_screen, 0},
    {{"-n", "?"}, "? isn't a legal argument \n\n" + help_screen, 1},
    {{"-q"}, "-q isn't a legal argument \n\n" + help_screen, 1},
    {{"e"}, "file e not found\n", 1},
    {{"-n", "e"}, "e isn't a legal argument \n\n" + help_screen, 1},
    {{"-xx"}, "-xx isn't a legal argument \n\n" + help_screen, 1},
    {{"-g", "x"}, "argument missing for switch -g" + help_screen, 1},
    {{"-g"}, "argument missing for switch -g" + help_screen, 1},
    {{"-h", "-n"}, "argument missing for switch -h" + help_screen, 1},
    {{"-r", "abc"}, "argument missing for switch -r" + help_screen, 1},
    {{"-u"}, "argument missing for switch -u" + help_screen, 1},
    {{"-w", "1x"}, "argument missing for switch -w" + help_screen, 1},
    {{"-c"}, "argument missing for switch -c" + help_screen, 1},
    {{"-l"}, "argument missing for switch -l" + help_screen, 1},
    {{"-n", "-l"}, "argument missing for switch -l" + help_screen, 1},
    {{"-xl", "0", "10"}, "nonpositive argument 0.000000 for log axis", 1},
    {{"-yl", "10", "-2.5"}, "nonpositive argument -2.500000 for log axis", 1},
    // A numeric-looking word without a number leaves the limit at 0.
    {{"-xl", "e"}, "nonpositive argument 0.000000 for log axis", 1},
    {{"-x", "1e999"}, "number out of range: 1e999\n", 1},
    {{"-a", "1", "-1e400"}, "number out of range: -1e400\n", 1},
    {{"-h", "5e+309x"}, "argument missing for switch -h" + help_screen, 1},
    {{"-h", "5e+309"}, "number out of range: 5e+309\n", 1},
    {{"-m", "1", "2", "?"}, "? isn't a legal argument \n\n" + help_screen, 1},
};

class command_line_error_test : public input_test::input_fixture {};

TEST_F(command_line_error_test, prints_its_message_and_ends) {
    for (const error_case& c : error_cases) {
        SCOPED_TRACE(joined(c.arguments));
        start_over();
        // Goes through the reading of the whole command line and not parse_option alone, since the
        // meaning of a first word and the illegal argument message depend on it. A run that does
        // not end gives no status and fails the comparison below.
        auto status = read_data(c.arguments);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(platform::testing::take_console_output(), c.output);
    }
}

TEST_F(command_line_error_test, the_two_hundred_first_style_is_an_illegal_argument) {
    std::vector<std::string> list{"-m"};
    for (int k = 1; k <= 201; ++k) list.push_back(std::to_string(k));
    // parse_option stops after 200 styles, so the word "201" is next looked at as an option of its
    // own, and matches none.
    EXPECT_EQ(read_data(list), 1);
    EXPECT_EQ(platform::testing::take_console_output(),
              "201 isn't a legal argument \n\n" + help_screen);
}

TEST_F(command_line_error_test, the_help_screen_waits_for_a_key_between_its_pages) {
    platform::testing::set_keys("k");
    EXPECT_EQ(read_data({"?"}), 0);
    std::string page_end = "--- press any key to continue ---";
    std::string shown = platform::testing::take_console_output();
    std::string expected = help_screen;
    // The key pressed is echoed straight after the first prompt, so the expected text is the help
    // screen with a "k" put in at that point.
    expected.insert(expected.find(page_end) + page_end.size(), "k");
    EXPECT_EQ(shown, expected);
}

TEST_F(command_line_error_test, user_text_is_printed_as_data) {
    // The words contain printf conversions. They must come out unchanged, which they would not if
    // the text were itself used as a format. The two runs cover two messages: the illegal argument
    // and the file not found.
    EXPECT_EQ(read_data({"-n", "%s%n%d"}), 1);
    EXPECT_EQ(platform::testing::take_console_output(),
              "%s%n%d isn't a legal argument \n\n" + help_screen);
    start_over();
    EXPECT_EQ(read_data({"no%sfile%n"}), 1);
    EXPECT_EQ(platform::testing::take_console_output(), "file no%sfile%n not found\n");
}

TEST_F(command_line_error_test, a_quoted_title_without_heap_is_out_of_space) {
    // With two blocks allowed, the buffer for joining the quoted words is the third request and
    // fails.
    app::testing::set_heap_blocks(2);  // the point arrays only
    EXPECT_EQ(read_data({"-l", "\"My", "plot\""}), 1);
    EXPECT_EQ(platform::testing::take_console_output(), "out of space");
    // An unquoted title needs no buffer.
    start_over();
    // The limit is set again after starting over, so that the unquoted title is read under the
    // same shortage.
    app::testing::set_heap_blocks(2);
    EXPECT_EQ(read_data({"-l", "Plot"}), std::nullopt);
    EXPECT_STREQ(app::settings.title, "Plot");
}

// More words than a 16-bit count holds: parse_option sees at most 32767 of
// them at a time and the words are all read.
TEST_F(command_line_error_test, more_words_than_a_sixteen_bit_count) {
    std::vector<std::string> list;
    // Both options take a single word, so wherever the list is divided into counts of at most
    // 32767, no option is parted from its values.
    for (int k = 0; k < 40000; ++k) list.push_back(k % 2 ? "-n" : "-b");
    // As the 40001st word, "-t" sets transpose only if the reading gets to the very end.
    list.push_back("-t");
    EXPECT_EQ(read_data(list), std::nullopt);
    EXPECT_EQ(app::settings.transpose, 1);
    EXPECT_EQ(app::settings.axis_numbers, 0);
}

}  // namespace
