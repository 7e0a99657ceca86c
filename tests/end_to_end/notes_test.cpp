// The notes on standard error through the real program: for each input, the
// notes it earns, word for word; and with notes on or off (KURVO_NOTES=off)
// the same console, picture, transcript and exit status.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/end_to_end/run_kurvo.h"

namespace {

using end_to_end::replace_all;
using end_to_end::run_options;
using end_to_end::run_outputs;
using end_to_end::run_with_notes;
using end_to_end::scratch_dir;
using end_to_end::write_file;

// Runs the real program on a table of inputs and compares its standard error, in full, with the
// notes that each input should earn. A case holds the command line, the data and the expected text
// with placeholders; the parameterised test puts real paths in, places the data where data_via
// says, and runs the program twice in a scratch folder, with notes on and then off. The second run
// must keep standard error empty and match the first in everything else. A separate test feeds the
// program through a pipe that stays open, to show that producing a note does not block on further
// input.
enum class data_via {
    none,             // no standard input, no data file but what the words name
    file,             // written to {file}
    file_unreadable,  // written to {file}, which the program may not read
    standard_input,   // piped
};

// One run and the notes it should give. The expected text is complete, so an extra, missing or
// reordered note fails the case just as a wrong word does, and an empty text demands silence.
struct notes_case {
    // Becomes part of the GoogleTest test name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    std::string name;
    std::vector<std::string> args;  // "{file}" is the data file, "{dir}" the run's folder
    // Reaches the program only when via names a file or standard input; cases with none leave it
    // empty and supply their input, if they need any, through files.
    std::string data;
    data_via via;
    std::vector<std::string> env;  // beside the snapshot and the transcript
    std::string notes;             // standard error, "{file}" and "{dir}" as in args
    // Further files in the run's folder, which is also where it runs.
    std::vector<std::pair<std::string, std::string>> files = {};
};

// count lines of format_of_k, each with its k replaced by the line's number
// (from 0), that bring their own line ends.
std::string lines_ended(const std::string& format_of_k, int count) {
    std::string data;
    // Every k in the format is replaced, not just the first: "k k" gives "0 0", "1 1" and so on.
    // Any other text in the format must therefore avoid a small k; the label in "k k L" is left
    // alone. A count of zero gives an empty string.
    for (int k = 0; k < count; ++k) data += replace_all(format_of_k, "k", std::to_string(k));
    return data;
}

// The same lines, each ended by a line feed.
std::string lines(const std::string& format_of_k, int count) {
    return lines_ended(format_of_k + "\n", count);
}

// Valid data that earn no note of their own, for cases where the note comes from the command line
// or from opening the file.
const std::string two_points = "1 2\n3 4\n";
// The hints from here on are shared endings or middles of notes. They carry neither the "kurvo: "
// prefix nor the line end, which each case adds around them.
const std::string csv_hint = "for comma-separated values, turn the commas into blanks: tr ',' ' '";
const std::string help_hint = "the help screen is kurvo '?'; see man kurvo";
const std::string two_numbers_hint =
    "a line holds x and y as decimal numbers, then an optional label";
// The case adds the point and then with_a, so the line "3" gives: is one number; read as the point
// (3, 0); with -a each line is one y value.
const std::string one_number = "is one number; read as the point ";
const std::string with_a = "; with -a each line is one y value";
const std::string date_hint =
    "dates and times are not numbers; turn them into numbers first, e.g. with awk or date +%s "
    "(man kurvo shows how)";
// Ends in the middle of a command on purpose: the case adds the word to search for in quotes. For
// the data "-inf 4" that word is 'inf', without the sign.
const std::string missing_hint =
    "NA, nan and inf are not numbers; leave such lines out first, e.g. grep -v -i -w ";
const std::string third_number =
    "a line holds x, y and a label: to plot other columns, pick two first, e.g. awk '{print $1, "
    "$3}'";
const std::string question_mark =
    "for the help screen, quote the question mark: kurvo '?' (the shell puts the names of "
    "one-letter files in its place)";

// Used both with and without a line number in front: the cases holding pairs expect ":1" after the
// file name, while the case with -a expects the file name alone.
const std::string bare_carriage_returns =
    "the lines end in bare carriage returns, which end no line here, so the lines run together "
    "as one; turn them into line feeds first: tr '\\r' '\\n'";

// The notes of the first five lines of each kind in two_kinds_beyond_the_count.
std::string counted_lines_of(const std::string& date_hint) {
    // Gives ten notes, five for each kind. The parameter hides the constant of the same name, and
    // the caller passes that constant in.
    std::string notes;
    for (int k = 0; k < 5; ++k)
        notes += "kurvo: {file}:" + std::to_string(k + 1) + ": \"" + std::to_string(k) +
                 ",1\" is not two numbers; read as the point (" + std::to_string(k) +
                 ", 0); for comma-separated values, turn the commas into blanks: tr ',' ' '\n";
    for (int k = 0; k < 5; ++k)
        notes += "kurvo: {file}:" + std::to_string(k + 8) + ": \"2024-01-0" + std::to_string(k) +
                 " 1\" is read as the point (2024, -1); " + date_hint + "\n";
    return notes;
}

// The data file, then -m and one style more than -m takes.
std::vector<std::string> styles_and_one_more() {
    std::vector<std::string> words = {"{file}", "-m"};
    // The loop runs from 0 to 200 inclusive and so adds 201 numbers, one above the limit of 200.
    // The last one is then no longer a style but an argument of its own, which is what the note
    // explains.
    for (int k = 0; k <= 200; ++k) words.push_back("1");
    return words;
}

// Several cases come in pairs around a limit, one quiet and one with a note, and should be changed
// together. A line of 4 + 195 = 199 characters is quiet while 4 + 196 = 200 earns the note.
// Likewise 1000 points are quiet, also with blank lines or comments after them, but a further
// point after those brings the note that the input goes on. The same holds for 200 labels against
// 250.
std::vector<notes_case> notes_cases() {
    // The case that uses this text has seven comma lines and six dates. With five of each quoted
    // here, it appends the summaries for the rest: 1 more date and 2 more comma lines, the dates
    // first.
    const std::string counted_lines = counted_lines_of(date_hint);
    using enum data_via;
    return {
        // Quiet when all is well.
        {"clean_pairs_and_labels",
         {"{file}"},
         "; comment\n1 2\n3 4 peak\n5 6 \"a b\"\n-1.5e3 .5\n\n   \n7\t8\n",
         file,
         {},
         ""},
        {"clean_automatic_abscissas", {"-a"}, "1\n2 peak\n3\n", standard_input, {}, ""},
        {"exactly_1000_points", {"{file}"}, lines("k k", 1000), file, {}, ""},

        // What the data became.
        {"csv_with_header",
         {"{file}"},
         "time,temperature\n0,20.84\n1,21.5\n2,22.1\n3,21.9\n4,20.5\n5,19.8\n",
         file,
         {},
         "kurvo: {file}:1: \"time,temperature\" is not two numbers; read as the point (0, 0); a "
         "header line? put ';' at its start to make it a comment, or leave it out: tail -n +2\n"
         "kurvo: {file}:2: \"0,20.84\" is not two numbers; read as the point (0, 0); " +
             csv_hint +
             "\n"
             "kurvo: {file}:3: \"1,21.5\" is not two numbers; read as the point (1, 0); " +
             csv_hint +
             "\n"
             "kurvo: {file}:4: \"2,22.1\" is not two numbers; read as the point (2, 0); " +
             csv_hint +
             "\n"
             "kurvo: {file}:5: \"3,21.9\" is not two numbers; read as the point (3, 0); " +
             csv_hint +
             "\n"
             "kurvo: {file}:6: \"4,20.5\" is not two numbers; read as the point (4, 0); " +
             csv_hint +
             "\n"
             "kurvo: {file}: 1 more line like that (comma-separated values)\n"},
        {"header_after_a_comment",
         {},
         "; data\nx y\n1 2\n",
         standard_input,
         {},
         "kurvo: standard input:2: \"x y\" is not two numbers; read as the point (0, 0); a header "
         "line? put ';' at its start to make it a comment\n"},
        {"one_value_a_line_from_seq",
         {},
         lines("k", 7),
         standard_input,
         {},
         "kurvo: standard input:1: \"0\" " + one_number + "(0, 0)" + with_a +
             "\n"
             "kurvo: standard input:2: \"1\" " +
             one_number + "(1, 0)" + with_a +
             "\n"
             "kurvo: standard input:3: \"2\" " +
             one_number + "(2, 0)" + with_a +
             "\n"
             "kurvo: standard input:4: \"3\" " +
             one_number + "(3, 0)" + with_a +
             "\n"
             "kurvo: standard input:5: \"4\" " +
             one_number + "(4, 0)" + with_a +
             "\n"
             "kurvo: standard input: 2 more lines like that (one number)\n"},
        {"dates",
         {},
         "2024-01-05 3\n2024-01-06 4\n",
         standard_input,
         {},
         "kurvo: standard input:1: \"2024-01-05 3\" is read as the point (2024, -1); " + date_hint +
             "\n"
             "kurvo: standard input:2: \"2024-01-06 4\" is read as the point (2024, -1); " +
             date_hint + "\n"},
        {"time_of_day",
         {},
         "12:30 5\n",
         standard_input,
         {},
         "kurvo: standard input:1: \"12:30 5\" is not two numbers; read as the point (12, 0); " +
             date_hint + "\n"},
        {"missing_values",
         {},
         "1 2\nNA 5\n3 nan\n-inf 4\n",
         standard_input,
         {},
         "kurvo: standard input:2: \"NA 5\" is not two numbers; read as the point (0, 0); " +
             missing_hint +
             "'NA'\n"
             "kurvo: standard input:3: \"3 nan\" is not two numbers; read as the point (3, 0); " +
             missing_hint +
             "'nan'\n"
             "kurvo: standard input:4: \"-inf 4\" is not two numbers; read as the point (0, 0); " +
             missing_hint + "'inf'\n"},
        {"decimal_commas",
         {},
         "0,5 1,2\n1,5 2,5\n",
         standard_input,
         {},
         "kurvo: standard input:1: \"0,5 1,2\" is not two numbers; read as the point (0, 0); for "
         "decimal commas, turn them into points: tr ',' '.'\n"
         "kurvo: standard input:2: \"1,5 2,5\" is not two numbers; read as the point (1, 0); for "
         "decimal commas, turn them into points: tr ',' '.'\n"},
        {"semicolons_and_decimal_commas",
         {},
         "0,5;1,2\n",
         standard_input,
         {},
         "kurvo: standard input:1: \"0,5;1,2\" is not two numbers; read as the point (0, 0); for "
         "fields separated by ';' with decimal commas, turn both: tr ';,' ' .'\n"},
        {"third_column",
         {"{file}"},
         "1 2 3\n2 3 4\n",
         file,
         {},
         "kurvo: {file}:1: \"1 2 3\": the third number is drawn as the label \"3\"; " +
             third_number +
             "\n"
             "kurvo: {file}:2: \"2 3 4\": the third number is drawn as the label \"4\"; " +
             third_number + "\n"},
        {"second_number_with_automatic_abscissas",
         {"-a"},
         "5 6\n",
         standard_input,
         {},
         "kurvo: standard input:1: \"5 6\": the second number is drawn as the label \"6\"; with "
         "-a a line holds one y value and a label\n"},
        {"hash_comments",
         {},
         "# measured\n1 2 # first\n3 4\n",
         standard_input,
         {},
         "kurvo: standard input:1: \"# measured\" is not two numbers; read as the point (0, 0); "
         "only ';' in the first column begins a comment: sed 's/^[[:space:]]*#/;/' turns such "
         "lines into comments\n"
         "kurvo: standard input:2: \"1 2 # first\": \"#\" is drawn as a label; only ';' in the "
         "first column begins a comment: sed 's/[[:space:]]*#.*//' drops such comments\n"},
        {"indented_semicolon",
         {},
         " ; note\n1 2\n",
         standard_input,
         {},
         "kurvo: standard input:1: \" ; note\" is not two numbers; read as the point (0, 0); only "
         "';' in the first column begins a comment\n"},
        {"number_running_into_a_word",
         {},
         "1 2kg\n",
         standard_input,
         {},
         "kurvo: standard input:1: \"1 2kg\" is read as the point (1, 2); put a blank between a "
         "number and the text after it\n"},
        {"words_after_the_first_point",
         {},
         "1 2\nabc 3\n",
         standard_input,
         {},
         "kurvo: standard input:2: \"abc 3\" is not two numbers; read as the point (0, 0); " +
             two_numbers_hint + "\n"},
        {"control_bytes_in_a_line",
         {},
         "1 2\n\x1b[31mred 1\n",
         standard_input,
         {},
         "kurvo: standard input:2: \"\\x1b[31mred 1\" is not two numbers; read as the point (0, "
         "0); " +
             two_numbers_hint + "\n"},
        {"a_line_longer_than_the_buffer",
         {"{file}"},
         "1 2 " + std::string(300, 'x') + "\n3 4\n",
         file,
         {},
         "kurvo: {file}:1: the line is longer than 199 characters; it is read in pieces of 199, "
         "each a line of its own\n"},
        {"lines_counted_as_the_input_has_them",
         {},
         "; c\n\nNA 1\n1 2 " + std::string(450, 'x') + "\n\t\nabc 5\n",
         standard_input,
         {},
         "kurvo: standard input:3: \"NA 1\" is not two numbers; read as the point (0, 0); " +
             missing_hint +
             "'NA'\n"
             "kurvo: standard input:4: the line is longer than 199 characters; it is read in "
             "pieces of 199, each a line of its own\n"
             "kurvo: standard input:6: \"abc 5\" is not two numbers; read as the point (0, 0); " +
             two_numbers_hint + "\n"},
        // A file on disk is looked at past the point where reading stopped;
        // a pipe only as far as its writer has written (see below).
        {"100000_lines",
         {"{file}"},
         lines("k k", 100000),
         file,
         {},
         "kurvo: {file}:1000: at most 1000 points are read; the input goes on after line "
         "1000; to plot all of it, thin it first, e.g. every 10th line: awk 'NR % 10 == 1'\n"},
        {"the_200th_label",
         {"{file}"},
         lines("k k L", 250),
         file,
         {},
         "kurvo: {file}:200: reading stopped at the 200th label, the most that are read; "
         "the input goes on after line 200\n"},
        {"the_200th_label_at_the_end", {"{file}"}, lines("k k L", 200), file, {}, ""},
        // Blank lines and comments after the last point read are no input
        // that goes on.
        {"1000_points_then_a_blank_line", {"{file}"}, lines("k k", 1000) + "\n", file, {}, ""},
        {"1000_points_then_comments",
         {"{file}"},
         lines("k k", 1000) + "; the end\n  \t\n;\n",
         file,
         {},
         ""},
        {"the_200th_label_then_a_comment",
         {"{file}"},
         lines("k k L", 200) + "; the end\n",
         file,
         {},
         ""},
        {"1000_points_then_blank_lines_and_a_point",
         {"{file}"},
         lines("k k", 1000) + "\n; more\n5 5\n",
         file,
         {},
         "kurvo: {file}:1000: at most 1000 points are read; the input goes on after line "
         "1000; to plot all of it, thin it first, e.g. every 10th line: awk 'NR % 10 == 1'\n"},
        // A line of exactly 199 characters is read whole: its line feed alone
        // follows.
        {"a_line_of_199_characters",
         {"{file}"},
         "1 2 " + std::string(195, 'x') + "\n3 4\n",
         file,
         {},
         ""},
        {"a_line_of_200_characters",
         {"{file}"},
         "1 2 " + std::string(196, 'x') + "\n3 4\n",
         file,
         {},
         "kurvo: {file}:1: the line is longer than 199 characters; it is read in pieces of 199, "
         "each a line of its own\n"},
        // Lines ended by bare carriage returns run together: that is the note,
        // not what the one line they make reads as.
        {"lines_ended_by_bare_carriage_returns",
         {"{file}"},
         "1 2\r3 4\r5 6\r",
         file,
         {},
         "kurvo: {file}:1: " + bare_carriage_returns + "\n"},
        {"long_text_ended_by_bare_carriage_returns",
         {"{file}"},
         lines_ended("k k\r", 100),
         file,
         {},
         "kurvo: {file}:1: " + bare_carriage_returns + "\n"},
        {"values_ended_by_bare_carriage_returns",
         {"{file}", "-a"},
         "1\r2\r3\r",
         file,
         {},
         "kurvo: {file}: " + bare_carriage_returns + "\n"},
        {"windows_line_ends", {"{file}"}, "1 2\r\n3 4\r\n", file, {}, ""},
        // The lines over the count of each kind are counted by kind.
        {"two_kinds_beyond_the_count",
         {"{file}"},
         lines("k,1", 7) + lines("2024-01-0k 1", 6),
         file,
         {},
         counted_lines + "kurvo: {file}: 1 more line like that (a date or a time)\n"
                         "kurvo: {file}: 2 more lines like that (comma-separated values)\n"},
        {"data_on_a_log_axis",
         {"-yl"},
         "1 1\n2 -3\n",
         standard_input,
         {},
         "kurvo: standard input:2: y = -3 on a logarithmic axis (-yl); it takes only values above "
         "0\n"},

        // Slips on the command line.
        {"double_dash_help", {"--help"}, "", none, {}, "kurvo: " + help_hint + "\n"},
        {"dash_help", {"-help"}, "", none, {}, "kurvo: " + help_hint + "\n"},
        {"dash_h_alone", {"-h"}, "", none, {}, "kurvo: " + help_hint + "\n"},
        {"dash_o",
         {"-o", "out.png"},
         "",
         none,
         {},
         "kurvo: to save the picture, set KURVO_SNAPSHOT=out.png\n"},
        {"grid_style_glued", {"-g2"}, "", none, {}, "kurvo: write -g 2\n"},
        {"more_styles_than_there_are",
         styles_and_one_more(),
         two_points,
         file,
         {},
         "kurvo: -m takes at most 200 styles; the numbers after the 200th are arguments of their "
         "own\n"},
        // Limits that no axis can hold end the run with their own message; a
        // hint to swap them would fail all the same.
        {"reversed_limits_out_of_range",
         {"{file}", "-x", "1e308", "-1e308"},
         two_points,
         file,
         {},
         ""},
        {"limit_glued", {"-x0", "10"}, "", none, {}, "kurvo: write -x 0\n"},
        {"log_limit_glued", {"-xl10"}, "", none, {}, "kurvo: write -xl 10\n"},
        {"data_file_after_the_options",
         {"-m", "-1", "{file}"},
         two_points,
         file,
         {},
         "kurvo: the data file comes first: kurvo {file} [options]\n"},
        {"title_of_two_words_unquoted",
         {"{file}", "-l", "My", "plot"},
         two_points,
         file,
         {},
         "kurvo: quote the title, quotes included: -l '\"My plot\"'\n"},
        {"question_mark_expanded_to_two_files",
         {"a", "b"},
         "",
         none,
         {},
         "kurvo: " + question_mark + "\n",
         {{"a", two_points}, {"b", two_points}}},
        {"question_mark_expanded_to_a_script",
         {"a"},
         "",
         none,
         {},
         "kurvo: a:1: \"#!/bin/sh\" is not two numbers; read as the point (0, 0); only ';' in the "
         "first column begins a comment: sed 's/^[[:space:]]*#/;/' turns such lines into "
         "comments\n"
         "kurvo: a:2: \"echo hi\" is not two numbers; read as the point (0, 0); " +
             two_numbers_hint +
             "\n"
             "kurvo: a: read as the data file; for the help screen, quote the question mark: "
             "kurvo '?'\n",
         {{"a", "#!/bin/sh\necho hi\n"}}},
        {"a_one_letter_data_file", {"a"}, "", none, {}, "", {{"a", two_points}}},
        {"decimal_comma_after_an_option",
         {"{file}", "-h", "0,5"},
         two_points,
         file,
         {},
         "kurvo: write decimal numbers with a point: -h 0.5\n"},

        // Options with no effect or an odd one.
        {"reversed_limits",
         {"{file}", "-x", "5", "1"},
         two_points,
         file,
         {},
         "kurvo: -x 5 1: the lower limit is above the upper; the axis is drawn from 5 to about 6 "
         "instead; write -x 1 5\n"},
        {"equal_limits",
         {"{file}", "-y", "2", "2"},
         two_points,
         file,
         {},
         "kurvo: -y 2 2: the limits are equal; the axis is drawn from 2 to about 3 instead; give "
         "two different limits\n"},
        {"lower_limit_above_the_data",
         {"{file}", "-x", "10"},
         two_points,
         file,
         {},
         "kurvo: -x 10: the lower limit is above the highest x of the data, 3; the axis is drawn "
         "from 10 to about 11 and shows no point; give a lower limit below 3\n"},
        {"reversed_log_limits_are_turned_round",
         {"{file}", "-xl", "1000", "10"},
         two_points,
         file,
         {},
         ""},
        {"viewport_outside_the_screen",
         {"{file}", "-w", "2"},
         two_points,
         file,
         {},
         "kurvo: -w 2: the plot area, x 0.1125 to 2 and y 0.03888 to 0.648, does not fit the "
         "screen's 1 by 0.648; the whole screen is used instead (the picture says \"invalid "
         "viewport\"); keep -r plus -w, and -u plus -h, within 1, with room left for the axis "
         "numbers and the title (or use -n)\n"},
        {"grid_style_7",
         {"{file}", "-g", "7"},
         two_points,
         file,
         {},
         "kurvo: -g 7: the grid styles are 0 (none), 1 (frame) and 2 (full grid); 7 draws "
         "horizontal grid lines only\n"},
        {"curve_in_the_background_colour",
         {"{file}", "-m", "31"},
         two_points,
         file,
         {"GRAPHICS=4"},
         "kurvo: -m 31: curve 1 is drawn in colour 0, the background in the four-colour modes, "
         "and does not show; the colour digit C draws colour 3 - C: use 0, 1 or 2\n"},
        {"markers_in_the_background_colour",
         {"{file}", "-b", "-m", "1", "-36"},
         "1 2 a\n3 4\n5 6 b\n7 8\n",
         file,
         {"GRAPHICS=5"},
         "kurvo: -m -36: curve 2 is drawn in colour 0, the background in the four-colour modes, "
         "and does not show; markers -N draw colour 3 minus the tens of N: use tens of 0, 1 or "
         "2\n"},
        {"every_colour_shows_in_two_colours", {"{file}", "-m", "31"}, two_points, file, {}, ""},

        // Files that cannot be opened: the system's reason.
        {"data_file_unreadable",
         {"{file}"},
         two_points,
         file_unreadable,
         {},
         "kurvo: cannot open {file}: Permission denied\n"},
        {"data_file_is_a_folder",
         {"{dir}"},
         "",
         none,
         {},
         "kurvo: cannot open {dir}: Is a directory\n"},
        {"data_file_missing",
         {"{dir}/missing.dat"},
         "",
         none,
         {},
         "kurvo: cannot open {dir}/missing.dat: No such file or directory\n"},
        {"data_file_named_help",
         {"help"},
         "",
         none,
         {},
         "kurvo: cannot open help: No such file or directory\nkurvo: " + help_hint + "\n"},
        {"data_file_name_with_an_escape",
         {"{dir}/\x1b[2Jx.dat"},
         "",
         none,
         {},
         "kurvo: cannot open {dir}/\\x1b[2Jx.dat: No such file or directory\n"},
    };
}

// GoogleTest finds this function by the argument's type, so it has to stay in the namespace of
// notes_case. Without it a failure report would show the raw bytes of the struct.
void PrintTo(const notes_case& c, std::ostream* os) { *os << c.name; }

// Needs no set-up of its own: each test takes its case from GetParam and builds its folder and
// options itself.
class notes : public testing::TestWithParam<notes_case> {};

TEST_P(notes, say_what_the_input_became_and_change_nothing_else) {
    const notes_case& c = GetParam();
    const std::string dir = scratch_dir();
    const std::string data_path = dir + "/data.txt";
    // Arguments and expected notes go through the same replacement, so the path given to the
    // program and the path expected in its note cannot differ. Text without placeholders comes
    // back unchanged.
    auto placed = [&](const std::string& text) {
        return replace_all(replace_all(text, "{file}", data_path), "{dir}", dir);
    };
    run_options options;
    for (const std::string& a : c.args) options.args.push_back(placed(a));
    // These files must exist before the run. The cases name them by bare names such as "a", which
    // works because the folder is also made the working directory below.
    for (const auto& [name, bytes] : c.files) write_file(dir + "/" + name, bytes);
    options.working_dir = dir;
    // Every case that does not pipe data runs with standard input closed, so a run without a data
    // file cannot sit waiting for input from whoever started the tests.
    options.stdin_closed = c.via != data_via::standard_input;
    if (c.via == data_via::standard_input) options.stdin_data = c.data;
    // Written for the unreadable case too, and before its permissions are taken away, since the
    // write might be refused afterwards.
    if (c.via == data_via::file || c.via == data_via::file_unreadable)
        write_file(data_path, c.data);
    if (c.via == data_via::file_unreadable) {
        // Root reads a file whatever its permissions: the program then runs
        // as an ordinary user, for whom the folder is open.
        ASSERT_EQ(chmod(data_path.c_str(), 0), 0);
        // The folder is opened to everyone so that the refusal comes from the file alone. A folder
        // the user could not enter would also give "Permission denied", and the case would pass
        // for the wrong reason.
        ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
        options.unprivileged = true;
    }
    options.env = c.env;

    // Both runs use the same options and folder; only the last argument, notes on or off, differs.
    // That is what allows any other difference between the results to be blamed on the notes.
    const run_outputs noted = run_with_notes(options, dir, true);
    // Checked before any expectation, because this status means that the program could not be
    // started as the other user. Its empty or partial output would otherwise be reported as wrong
    // notes.
    if (noted.result.status == end_to_end::unprivileged_cannot_run) {
        GTEST_SKIP() << "the user nobody may not reach the temporary folder";
    }
    const run_outputs quiet = run_with_notes(options, dir, false);
    // A run cut off by the time limit has incomplete output, so the test ends here instead of
    // comparing it.
    ASSERT_FALSE(noted.result.timed_out);
    ASSERT_FALSE(quiet.result.timed_out);
    // A control character makes a name no file can have on Windows.
    const bool invalid_there = end_to_end::windows_program() && c.args.size() == 1 &&
                               c.args[0].find('\x1b') != std::string::npos;
    // Exact comparison, line ends and order included. The one allowance is for a file name holding
    // an escape byte with a Windows program, where the system gives a different reason for the
    // failed open; the rest of the note must still match.
    EXPECT_EQ(noted.result.err,
              invalid_there ? end_to_end::replace_all(placed(c.notes), "No such file or directory",
                                                      "Invalid argument")
                            : placed(c.notes));
    // Holds for the failing command lines as well: with notes off, an error leaves nothing on
    // standard error.
    EXPECT_EQ(quiet.result.err, "");
    expect_same_but_the_notes(noted, quiet);
}

// Makes one test for each table entry, so a single case can be run with a filter, for example
// all/notes.say_what_the_input_became_and_change_nothing_else/dash_o.
INSTANTIATE_TEST_SUITE_P(all, notes, testing::ValuesIn(notes_cases()),
                         [](const testing::TestParamInfo<notes_case>& info) {
                             return info.param.name;
                         });

// A note never makes the run wait: the data come from a pipe whose writer
// has written the 1000th point (or the 200th label) and nothing more, and
// keeps it open until the run has ended. The run ends by itself, and the
// note claims no more than where reading stopped.
TEST(notes_of_a_slow_producer, never_wait_for_what_comes_next) {
    // The data end exactly at a reading limit, and the note is the whole of the expected standard
    // error.
    struct slow_case {
        std::string data;
        std::string note;
    };
    const slow_case cases[] = {
        {lines("k k", 1000),
         "kurvo: standard input:1000: at most 1000 points are read; reading stopped after line "
         "1000\n"},
        {lines("k k L", 200),
         "kurvo: standard input:200: reading stopped at the 200th label, the most that are read, "
         "after line 200\n"},
    };
    for (const slow_case& c : cases) {
        const std::string dir = scratch_dir();
        const std::string fifo = dir + "/fifo";
        // A named pipe lets the program open its standard input by path while the test controls
        // when the writing end closes.
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // Carries no data. Closing its writing end is the signal to the producer that the run is
        // over.
        int run_ended[2];
        ASSERT_EQ(pipe(run_ended), 0);
        // The producer needs its own thread because opening a named pipe for writing blocks until
        // a reader opens it. Done on the main thread, this would stop the test before run_kurvo
        // could start the reader.
        std::thread producer([&] {
            const int fd = open(fifo.c_str(), O_WRONLY);
            if (fd < 0) return;
            (void)!write(fd, c.data.data(), c.data.size());
            // Nothing is ever written to run_ended, so the read below it blocks until the main
            // thread closes the other end and then returns with end of file.
            char ignored;
            (void)!read(run_ended[0], &ignored, 1);
            // Closing only now matters: an earlier close would give the program an end of file
            // after the last line, and the test would no longer show that it stops without one.
            close(fd);
        });
        run_options options;
        options.stdin_file = fifo;
        // If the program did wait for another line, nothing would ever come, and the producer
        // would hold the pipe open until the run ended. The limit breaks that deadlock and turns
        // it into timed_out.
        options.time_limit = 5.0;
        const end_to_end::run_result r = end_to_end::run_kurvo(options);
        // Must come before the join: the producer returns from its read only when this end is
        // closed, so the opposite order would hang.
        close(run_ended[1]);
        producer.join();
        // Closed after the join because the producer reads from this descriptor until it finishes.
        close(run_ended[0]);
        // Placed after the join on purpose. A failed ASSERT returns from the test, and destroying
        // a thread that has not been joined would terminate the whole test program.
        ASSERT_FALSE(r.timed_out) << "the run waited for the producer";
        // Reaching a reading limit is not an error: the points read so far are plotted and the run
        // ends normally.
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, c.note);
    }
}

}  // namespace
