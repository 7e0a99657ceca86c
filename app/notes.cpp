// The application's notes and hints: their texts, which note a line of data
// earns, and how many of each kind are written.
#include "app/notes.h"

#include <cstring>
#include <iterator>
#include <string_view>

#include "app/axis_scaling.h"
#include "app/command_line.h"
#include "app/data_input.h"
#include "app/number.h"
#include "app/plot_data.h"
#include "app/text_scan.h"
#include "host/messages.h"
#include "platform/pc.h"

namespace app {

namespace {

// What a data line became. The line is shown first, in double quotes, then
// the point it gave.
constexpr const char* not_two_numbers_text = "%s is not two numbers; read as the point (%g, %g)";
constexpr const char* not_a_number_text = "%s is not a number; read as the point (%g, %g)";
constexpr const char* read_as_text = "%s is read as the point (%g, %g)";
constexpr const char* one_number_text =
    "%s is one number; read as the point (%g, %g); with -a each line is one y value";
constexpr const char* number_label_text =
    "%s: the third number is drawn as the label \"%s\"; a line holds x, y and a label: "
    "to plot other columns, pick two first, e.g. awk '{print $1, $3}'";
// Fills the same two places as number_label_text, the quoted line and the label, because
// note_label picks one of the two texts for a single formatting call.
constexpr const char* number_label_auto_text =
    "%s: the second number is drawn as the label \"%s\"; with -a a line holds one y value "
    "and a label";
constexpr const char* comment_label_text =
    "%s: \"%s\" is drawn as a label; only ';' in the first column begins a comment: "
    "sed 's/[[:space:]]*#.*//' drops such comments";
// Both numbers are the piece length, line_buffer_size - 1 = 199, which note_long_line passes
// twice.
constexpr const char* long_line_text =
    "the line is longer than %d characters; it is read in pieces of %d, each a line of its own";
constexpr const char* more_lines_text = "%s: %lld more line%s like that (%s)";
constexpr const char* bare_carriage_return_text =
    "the lines end in bare carriage returns, which end no line here, so the lines run together "
    "as one; turn them into line feeds first: tr '\\r' '\\n'";

// How to get what was meant, after a line that does not supply its numbers
// or whose numbers run into other text.
constexpr const char* comment_hint = "only ';' in the first column begins a comment";
constexpr const char* other_comment_hint =
    "only ';' in the first column begins a comment: sed 's/^[[:space:]]*%c/;/' turns such "
    "lines into comments";
constexpr const char* missing_value_hint_text =
    "NA, nan and inf are not numbers; leave such lines out first, e.g. grep -v -i -w '%s'";
constexpr const char* header_hint = "a header line? put ';' at its start to make it a comment";
constexpr const char* first_line_header_hint =
    "a header line? put ';' at its start to make it a comment, or leave it out: tail -n +2";
// Not a format: note_data_line appends the hint after the formatting is done, so the %s of the
// date command reaches the reader as it stands. Passed through host::formatted it would ask for an
// argument.
constexpr const char* date_hint =
    "dates and times are not numbers; turn them into numbers first, e.g. with awk or "
    "date +%s (man kurvo shows how)";
constexpr const char* comma_separated_hint =
    "for comma-separated values, turn the commas into blanks: tr ',' ' '";
constexpr const char* decimal_comma_hint = "for decimal commas, turn them into points: tr ',' '.'";
constexpr const char* semicolon_hint =
    "for fields separated by ';', turn the semicolons into blanks: tr ';' ' '";
constexpr const char* semicolon_decimal_hint =
    "for fields separated by ';' with decimal commas, turn both: tr ';,' ' .'";
constexpr const char* two_numbers_hint =
    "a line holds x and y as decimal numbers, then an optional label";
constexpr const char* one_number_hint =
    "with -a a line holds one decimal number, then an optional label";
constexpr const char* joined_hint = "put a blank between a number and the text after it";

// The end of reading, and the input.
constexpr const char* point_limit_text =
    "at most %d points are read; the input goes on after line %lld; to plot all of it, thin it "
    "first, e.g. every 10th line: awk 'NR %% 10 == 1'";
// Takes the same arguments in the same order as point_limit_text, the limit and then the line, so
// that one call can serve both. It has no claim about what follows the line, because that is not
// known when it is chosen.
constexpr const char* point_limit_stopped_text =
    "at most %d points are read; reading stopped after line %lld";
constexpr const char* label_limit_text =
    "reading stopped at the %dth label, the most that are read; the input goes on after line "
    "%lld";
constexpr const char* label_limit_stopped_text =
    "reading stopped at the %dth label, the most that are read, after line %lld";
// The ordinal of max_labels is written with "th".
static_assert(max_labels % 10 == 0 || max_labels % 10 >= 4 || max_labels % 100 / 10 == 1);
constexpr const char* keyboard_text = "reading points from the keyboard; end with Ctrl-D";
constexpr const char* question_mark_text =
    "%s: read as the data file; for the help screen, quote the question mark: kurvo '?'";
constexpr const char* log_value_text =
    "%s:%lld: %c = %g on a logarithmic axis (-%cl); it takes only values above 0";
constexpr const char* open_failure_text = "cannot open %s: %s";

// The options.
constexpr const char* reversed_limits_text =
    "-%c %g %g: the lower limit is above the upper; the axis is drawn from %g to about %g "
    "instead; write -%c %g %g";
constexpr const char* equal_limits_text =
    "-%c %g %g: the limits are equal; the axis is drawn from %g to about %g instead; give two "
    "different limits";
constexpr const char* limit_above_data_text =
    "-%c %g: the lower limit is above the highest %c of the data, %g; the axis is drawn from %g "
    "to about %g and shows no point; give a lower limit below %g";
constexpr const char* grid_style_text =
    "-g %d: the grid styles are 0 (none), 1 (frame) and 2 (full grid); %d draws horizontal grid "
    "lines only";
constexpr const char* help_hint = "the help screen is kurvo '?'; see man kurvo";
constexpr const char* snapshot_hint = "to save the picture, set KURVO_SNAPSHOT=%s";
constexpr const char* glued_hint = "write %s %s";
constexpr const char* decimal_point_hint = "write decimal numbers with a point: %s %s";
constexpr const char* quote_title_hint = "quote the title, quotes included: -l '\"%s %s\"'";
constexpr const char* data_file_first_hint = "the data file comes first: kurvo %s [options]";
constexpr const char* styles_full_hint =
    "-m takes at most %d styles; the numbers after the %dth are arguments of their own";
constexpr const char* one_letter_hint =
    "for the help screen, quote the question mark: kurvo '?' (the shell puts the names of "
    "one-letter files in its place)";

// After the picture.
constexpr const char* viewport_text =
    "%s: the plot area, x %.4g to %.4g and y %.4g to %.4g, does not fit the screen's %g by %g; "
    "the whole screen is used instead (the picture says \"invalid viewport\"); keep -r plus -w, "
    "and -u plus -h, within 1, with room left for the axis numbers and the title (or use -n)";
constexpr const char* invisible_line_text =
    "-m %d: curve %d is drawn in colour 0, the background in the four-colour modes, and does "
    "not show; the colour digit C draws colour 3 - C: use 0, 1 or 2";
constexpr const char* invisible_markers_text =
    "-m %d: curve %d is drawn in colour 0, the background in the four-colour modes, and does "
    "not show; markers -N draw colour 3 minus the tens of N: use tens of 0, 1 or 2";
constexpr const char* more_curves_text = "-m: %lld more curve%s like that";

// The kinds of data notes, each counted on its own.
enum class data_kind : int16_t {
    // The enumerators index both of_kind and kind_names, so a new kind needs its name at the same
    // position there. The assertion after the names checks how many there are, not their order.
    comment,
    missing_value,
    header,
    date,
    comma_separated,
    decimal_comma,
    semicolon_separated,
    not_numbers,
    joined,
    one_number,
    number_label,
    comment_label,
    long_line,
    // Not a kind but the number of kinds, which sizes of_kind; it has to stay last.
    count
};
constexpr int data_kinds = static_cast<int>(data_kind::count);

// Each kind as the count of the lines not noted names it.
constexpr const char* kind_names[] = {
    "a comment without ';' in the first column",
    "a missing or infinite value",
    "a header line",
    "a date or a time",
    "comma-separated values",
    "decimal commas",
    "fields separated by ';'",
    "not the numbers of a point",
    "a number run into the text after it",
    "one number",
    "a number drawn as a label",
    "a '#' comment drawn as a label",
    "longer than 199 characters",
};
static_assert(std::size(kind_names) == data_kinds, "a name for each kind");
// The last of the names spells out 199, which is line_buffer_size - 1; a change of the buffer size
// has to change that text too.
static_assert(line_buffer_size == 200, "the long lines' name counts the characters");

// What the notes of a run remember.
struct notes_record {
    std::string source = "standard input";  // the data's name as notes show it
    // Lines met per kind, including those whose note was not written; finish_data_notes gets the
    // number left out from it.
    int64_t of_kind[data_kinds] = {};
    const char* unquoted_title = nullptr;   // a title -l took without quotes
    // Positions in the argument array, not copies of the words: illegal_argument_hint compares
    // addresses, so the same text elsewhere on the command line does not match.
    char** after_unquoted_title = nullptr;  // the word after it
    char** after_full_styles = nullptr;     // the word after the last style -m took
    bool bare_carriage_returns_noted = false;
};

// State shared by the functions below for one run. notes_begin replaces the whole record, so it
// has to run before the options are read: later it would wipe the remembered title and style
// positions as well as the counts.
notes_record notes;

const char* plural(int64_t count) { return count == 1 ? "" : "s"; }

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A word of the user's as a note shows it: control bytes made visible, and
// cut (at a character's start) when longer than limit bytes.
std::string shown_cut(std::string_view word, std::size_t limit) {
    // The limit applies to the bytes of the word as given; the form that host::shown makes of them
    // is not measured again.
    if (word.size() <= limit) return host::shown(word);
    // Three places are kept for the dots, so a limit of 60 leaves at most 57 bytes. If byte 57
    // continues a UTF-8 character (its top bits are 10), n steps back to that character's first
    // byte, and the character is left out whole instead of being split.
    std::size_t n = limit - 3;
    while (n > 0 && (static_cast<unsigned char>(word[n]) & 0xC0) == 0x80) --n;
    return host::shown(word.substr(0, n)) + "...";
}

// A data line in double quotes.
std::string quoted(const char* line) {
    std::string text(1, '"');
    text += shown_cut(line, 60);
    text += '"';
    return text;
}

// The word that begins at p: up to a blank or the line's end.
std::string_view word_at(const char* p) { return {p, static_cast<std::size_t>(skip_word(p) - p)}; }

// Gives the form name:line, such as data.txt:7.
std::string where(int64_t line) { return notes.source + ":" + std::to_string(line); }

// Counts a note of its kind; true while fewer than max_notes_of_a_kind of
// that kind have been written.
bool counted(data_kind kind) {
    // The count rises even when the answer is false, because the final summary needs the full
    // number. So this is to be asked once for a line, and just when a note would really be
    // written.
    return ++notes.of_kind[static_cast<int>(kind)] <= max_notes_of_a_kind;
}

void write_at(int64_t line, const std::string& text) {
    host::write_note(where(line) + ": " + text);
}

// The first field (between blanks, tabs, commas and semicolons) that a
// spreadsheet or a statistics program writes for a missing or an infinite
// value, without its sign; empty when there is none.
std::string_view missing_value_word(const char* line) {
    // Written in small letters, since the comparison below folds the case of the line's letters
    // and not of these words.
    constexpr const char* words[] = {"na", "n/a", "nan", "inf", "infinity", "null"};
    const char* p = line;
    while (*p != '\0') {
        while (is_blank_or_tab(*p) || *p == ',' || *p == ';') ++p;
        // After separators at the line's end, start is at the terminator and the field has length
        // 0, which matches none of the words.
        const char* start = p;
        while (*p != '\0' && !is_blank_or_tab(*p) && *p != ',' && *p != ';') ++p;
        // One sign is passed over, so -inf is found as inf. A sign standing alone leaves length 0,
        // not a negative one.
        const char* field = start + ((*start == '+' || *start == '-') ? 1 : 0);
        const std::size_t length = static_cast<std::size_t>(p - field);
        for (const char* w : words) {
            // The whole field has to match: without the test of length, nano would pass for nan.
            if (std::strlen(w) != length) continue;
            bool same = true;
            // Setting bit 0x20 turns an ASCII capital into its small letter, so N/A matches n/a;
            // the slash has that bit already and stays as it is.
            for (std::size_t k = 0; k < length && same; ++k)
                same = (field[k] | 0x20) == w[k] || field[k] == w[k];
            // A view into the line itself, in the user's spelling and without the sign; it is
            // valid as long as the line's text is.
            if (same) return {field, length};
        }
    }
    return {};
}

// A date or a time: three runs of digits joined by the same one of - / .
// (2024-01-05, 05/01/2024, 5.1.2024), or two joined by a colon (12:30).
bool holds_date(const char* line) {
    for (const char* p = line; *p != '\0'; ++p) {
        // A search starts at the first digit of a run, not again at each digit inside it.
        if (!is_digit(*p) || (p > line && is_digit(p[-1]))) continue;
        const char* q = p;
        while (is_digit(*q)) ++q;
        const char mark = *q;
        // 12:30 is accepted here with two runs; a colon with no digit after it falls to the next
        // test and is passed over.
        if (mark == ':' && is_digit(q[1])) return true;
        if (mark != '-' && mark != '/' && mark != '.') continue;
        const char* r = q + 1;
        if (!is_digit(*r)) continue;
        while (is_digit(*r)) ++r;
        // The second mark has to equal the first and be followed by a digit. 5.1.2024 passes; 3.14
        // has no second point and fails, so ordinary decimal numbers are not dates; 1-2/3 fails
        // because its marks differ.
        if (*r == mark && is_digit(r[1])) return true;
    }
    return false;
}

// Every comma of the line stands between two digits.
bool commas_between_digits(const char* line) {
    // 1,5 2,5 passes, while "1, 2" fails at the blank after the comma. A line without a comma
    // passes too, which is why hint_for looks for one first.
    for (const char* p = line; *p != '\0'; ++p)
        if (*p == ',' && (p == line || !is_digit(p[-1]) || !is_digit(p[1]))) return false;
    return true;
}

int blank_separated_fields(const char* line) {
    int fields = 0;
    // The step skips the blanks after a field, so leading and trailing ones add nothing: "1,5 2,5"
    // has two fields and a line of blanks has none.
    for (const char* p = skip_blanks_and_tabs(line); *p != '\0'; p = skip_blanks_and_tabs(p)) {
        ++fields;
        while (*p != '\0' && !is_blank_or_tab(*p)) ++p;
    }
    return fields;
}

// The kind decides which count the note goes to, and the text ends the note. The text is a string
// of its own because some hints are formatted for the line.
struct hint_choice {
    data_kind kind;
    std::string text;
};

// The likely reason why a line did not read as its numbers, by what the
// line holds, most telling first.
hint_choice hint_for(const data_line& l, bool numbers_missing, int16_t auto_abscissa) {
    const char* p = skip_blanks_and_tabs(l.text);
    if (*p == '#' || *p == '%')
        return {data_kind::comment, host::formatted(other_comment_hint, *p)};
    // A semicolon found here stands after blanks: read_points has already skipped the lines that
    // have one in the first column.
    if (*p == ';' || (p[0] == '/' && p[1] == '/')) return {data_kind::comment, comment_hint};
    // Tested before the header, because a first line such as "NA 3" also begins with a letter and
    // would be taken for column names.
    if (std::string_view word = missing_value_word(l.text); !word.empty())
        return {data_kind::missing_value,
                host::formatted(missing_value_hint_text, host::shown(word).c_str())};
    if (l.point == 0 && (is_letter(*p) || *p == '"'))
        return {data_kind::header, l.number == 1 ? first_line_header_hint : header_hint};
    // Tested before the separators: in "2024-01-05,3" turning the comma into a blank would still
    // leave a date that does not read as a number.
    if (holds_date(l.text)) return {data_kind::date, date_hint};
    const bool decimal_commas = std::strchr(l.text, ',') && commas_between_digits(l.text);
    // Semicolons come before commas, because in "1,5;2,5" the semicolon separates the fields and
    // the commas are decimal ones. That line gets the hint that turns both; "1;2" gets the plain
    // one.
    if (std::strchr(l.text, ';'))
        return {data_kind::semicolon_separated,
                decimal_commas ? semicolon_decimal_hint : semicolon_hint};
    if (std::strchr(l.text, ',')) {
        // "1,5 2,5" has two fields, so its commas must be decimal. "1,5" alone could be two
        // values, and is taken for comma-separated ones unless -a asks for a single number a line.
        if (decimal_commas && (auto_abscissa || blank_separated_fields(l.text) >= 2))
            return {data_kind::decimal_comma, decimal_comma_hint};
        return {data_kind::comma_separated, comma_separated_hint};
    }
    if (numbers_missing)
        return {data_kind::not_numbers, auto_abscissa ? one_number_hint : two_numbers_hint};
    // What is left has its numbers but runs one into other text, as in "3 4abc".
    return {data_kind::joined, joined_hint};
}

// The label note: a stored label that is a number of its own, or a '#'.
void note_label(const data_line& l, int16_t auto_abscissa) {
    const std::string_view label = word_at(l.label);
    if (l.label[0] == '#') {
        if (counted(data_kind::comment_label))
            write_at(l.number, host::formatted(comment_label_text, quoted(l.text).c_str(),
                                               shown_cut(label, 20).c_str()));
        // A label beginning with # ends here even when its note was over the limit, so it is not
        // tested as a number as well.
        return;
    }
    const scanned_number n = scan_number(l.label);
    // The number has to fill the word: a label 12 earns the note, while 12a is ordinary text and
    // does not.
    if (n.kind == number_kind::none || !(*n.end == ' ' || *n.end == '\0')) return;
    if (counted(data_kind::number_label))
        write_at(l.number,
                 host::formatted(auto_abscissa ? number_label_auto_text : number_label_text,
                                 quoted(l.text).c_str(), shown_cut(label, 20).c_str()));
}

// given is how many limits the option supplied; the missing ones have been taken from the data by
// now. read_data asks for these notes before it exchanges the axes for a transposed plot, so the
// letter still matches the option the user wrote.
void note_axis_limits(char axis, int16_t log, int16_t given, double min, double max,
                      int16_t points) {
    // Reversed logarithmic limits are taken in the right order, and equal
    // ones get the decade above.
    if (log || given == 0) return;
    // Limits out of range end the run with their own message: no way to
    // write them would draw the axis.
    if (!limits_in_range(min, max, log)) return;
    // Stays empty when the limits need no note. For -x 10 2 the note names an axis from 10 to
    // about 11 and suggests -x 2 10; for -x 5 5 it names 5 to about 6. With one limit given, the
    // upper one is the data's highest value, which without points is minus infinity, hence the
    // test of points there.
    std::string text;
    if (given >= 2 && min > max)
        text = host::formatted(reversed_limits_text, axis, min, max, min, min + 1, axis, max, min);
    else if (given >= 2 && min == max)
        text = host::formatted(equal_limits_text, axis, min, max, min, min + 1);
    else if (given == 1 && points > 0 && min > max)
        text = host::formatted(limit_above_data_text, axis, min, axis, max, min, min + 1, max);
    if (!text.empty()) host::write_note(text);
}

bool is_help_word(const char* word) {
    for (const char* w : {"--help", "-help", "-?", "--usage", "help"})
        if (std::strcmp(word, w) == 0) return true;
    return false;
}

bool is_output_option(const char* word) {
    for (const char* w : {"-o", "--output", "-output"})
        if (std::strcmp(word, w) == 0) return true;
    return false;
}

bool ends_with(const char* text, const char* end) {
    const std::size_t n = std::strlen(text), m = std::strlen(end);
    // The text has to be longer than the ending, so a bare ".png" with no name before it is not
    // accepted.
    return n > m && std::strcmp(text + n - m, end) == 0;
}

// True the first time in a run that bare carriage returns are to be noted:
// they are noted once.
bool first_bare_carriage_returns() {
    if (notes.bare_carriage_returns_noted) return false;
    // Set as part of the question, so whichever asks first, the reading of a line or
    // finish_data_notes, writes the note and the other stays silent.
    notes.bare_carriage_returns_noted = true;
    return true;
}

}  // namespace

void notes_begin(const char* file_name) {
    notes = notes_record{};
    // The name is made showable once, here; the notes that use source do not pass it through
    // host::shown again.
    if (file_name != nullptr) notes.source = host::shown(file_name);
}

// Sorts the line into one of three cases: a lone number where two were wanted, numbers with
// nothing wrong but perhaps a telling label, and numbers missing or run into text. Only the last
// asks hint_for for a reason. At most one note comes of a line.
void note_data_line(const data_line& l, int16_t auto_abscissa) {
    const bool missing = l.numbers_end == nullptr;
    // x was read and nothing but blanks follows. The line "5" has become the point (5, 0), since
    // read_points sets y to 0 before it converts.
    if (missing && !auto_abscissa && l.x_end != nullptr && only_blanks_and_tabs(l.x_end)) {
        if (counted(data_kind::one_number))
            write_at(l.number, host::formatted(one_number_text, quoted(l.text).c_str(), l.x, l.y));
        return;
    }
    const bool joined = !missing && !l.plain;
    if (!missing && !joined) {
        if (l.label != nullptr) note_label(l, auto_abscissa);
        return;
    }
    // The hint is worked out before the count is asked, because its kind says which count applies.
    hint_choice hint = hint_for(l, missing, auto_abscissa);
    if (!counted(hint.kind)) return;
    const char* what = joined          ? read_as_text
                       : auto_abscissa ? not_a_number_text
                                       : not_two_numbers_text;
    // The hint is joined on after the formatting, so percent signs in it are plain text.
    write_at(l.number, host::formatted(what, quoted(l.text).c_str(), l.x, l.y) + "; " + hint.text);
}

void note_long_line(int64_t number) {
    constexpr int piece = line_buffer_size - 1;
    // read_points calls this once for a long line, however many pieces it has, so the count is of
    // lines and not of pieces.
    if (counted(data_kind::long_line))
        write_at(number, host::formatted(long_line_text, piece, piece));
}

void note_point_limit(int64_t number, bool goes_on) {
    // The line number appears twice, as the place before the note and inside its text. The cast
    // makes the argument fit %lld where int64_t is another type.
    write_at(number, host::formatted(goes_on ? point_limit_text : point_limit_stopped_text,
                                     max_points, static_cast<long long>(number)));
}

void note_label_limit(int64_t number, bool goes_on) {
    write_at(number, host::formatted(goes_on ? label_limit_text : label_limit_stopped_text,
                                     max_labels, static_cast<long long>(number)));
}

void note_keyboard() { host::write_note(keyboard_text); }

void note_bare_carriage_returns(int64_t number) {
    if (first_bare_carriage_returns()) write_at(number, bare_carriage_return_text);
}

void finish_data_notes(int16_t points, bool one_letter_file, bool bare_carriage_returns) {
    // The parameter is tested first because the function on the right marks the note as written.
    // This form names no line: it serves input whose carriage returns no data line has reported.
    if (bare_carriage_returns && first_bare_carriage_returns())
        host::write_note(notes.source + ": " + bare_carriage_return_text);
    bool noted = false;
    for (int kind = 0; kind < data_kinds; ++kind) {
        const int64_t count = notes.of_kind[kind];
        noted = noted || count > 0;
        // Reports what the limit held back: were the limit 3, five lines of a kind would give "2
        // more lines", and four "1 more line".
        if (count > max_notes_of_a_kind)
            host::write_note(host::formatted(more_lines_text, notes.source.c_str(),
                                             static_cast<long long>(count - max_notes_of_a_kind),
                                             plural(count - max_notes_of_a_kind),
                                             kind_names[kind]));
    }
    // The shell turns an unquoted ? into the name of a one-letter file. The guess is offered when
    // the data drew a counted note or gave no point, so a one-letter file that reads well passes
    // without it.
    if (one_letter_file && (noted || points == 0))
        host::write_note(host::formatted(question_mark_text, notes.source.c_str()));
}

// Returns the text instead of writing it, for the error end to show after its message; it
// therefore carries the name and line itself. The value has to be the one from the line, before
// any logarithm.
std::string log_value_note(char axis, double value, int64_t number) {
    return host::formatted(log_value_text, notes.source.c_str(), static_cast<long long>(number),
                           axis, value, axis);
}

void note_limits(const plot_settings& s, int16_t points) {
    note_axis_limits('x', s.x_log, s.x_limit_count, s.x_min, s.x_max, points);
    note_axis_limits('y', s.y_log, s.y_limit_count, s.y_min, s.y_max, points);
}

void note_grid_style(int16_t grid_style) {
    if (grid_style < 0 || grid_style > 2)
        host::write_note(host::formatted(grid_style_text, grid_style, grid_style));
}

std::string missing_value_hint(int16_t count, char** arguments) {
    const char* option = arguments[0];
    // With no word after it, -h may have been meant as a call for help, so it alone gets a hint
    // here.
    if (count < 2) return std::strcmp(option, "-h") == 0 ? help_hint : std::string();
    std::string value = arguments[1];
    if (value.find(',') == std::string::npos) return {};
    for (char& c : value)
        if (c == ',') c = '.';
    // The commas are already points here: "1,5" has become "1.5" and passes, while "a,b" does not
    // and gets no hint. Past this test the value holds nothing but digits, e, E, signs and points,
    // so it goes into the hint without host::shown.
    if (!looks_numeric(value.c_str())) return {};
    return host::formatted(decimal_point_hint, host::shown(option).c_str(), value.c_str());
}

std::string illegal_argument_hint(char** arguments, const char* next, const char* glued) {
    const char* word = arguments[0];
    // For -l My title, where My was taken as the title, the word "title" is the one refused; the
    // hint puts both back together in quotes. The remembered positions are tried first, since they
    // explain the word better than its text can.
    if (arguments == notes.after_unquoted_title && notes.unquoted_title != nullptr)
        return host::formatted(quote_title_hint, host::shown(notes.unquoted_title).c_str(),
                               host::shown(word).c_str());
    if (arguments == notes.after_full_styles)
        return host::formatted(styles_full_hint, max_curve_styles, max_curve_styles);
    if (is_help_word(word)) return help_hint;
    // next may be null. A name ending in .png is repeated in the hint, otherwise FILE.png stands
    // for it. The string that host::shown returns lives until the whole return expression is done,
    // so its pointer holds during the formatting.
    if (is_output_option(word))
        return host::formatted(snapshot_hint, next != nullptr && ends_with(next, ".png")
                                                  ? host::shown(next).c_str()
                                                  : "FILE.png");
    // glued has to be a leading part of word, because its length is used to step into it: with
    // glued -m and the word -m12 the hint is "write -m 12".
    if (glued != nullptr)
        return host::formatted(glued_hint, glued, host::shown(word + std::strlen(glued)).c_str());
    // Tried last, so a word that one of the tests above explains is not taken for a data file even
    // if a file of that name exists.
    if (platform::file_exists(word))
        return word[1] == '\0' ? one_letter_hint
                               : host::formatted(data_file_first_hint, host::shown(word).c_str());
    return {};
}

// Keeps the pointers without copying, so both have to outlive the option parsing; after has to
// point into the same array that illegal_argument_hint is given later.
void note_unquoted_title(const char* title, char** after) {
    notes.unquoted_title = title;
    notes.after_unquoted_title = after;
}

void note_styles_full(char** after) { notes.after_full_styles = after; }

// Uses nothing of the notes record, since read_data calls it before notes_begin.
void note_open_failure(const char* name, int error) {
    host::write_note(
        host::formatted(open_failure_text, host::shown(name).c_str(), host::error_text(error)));
    // The word help without a dash is taken as a data file's name, so its failure to open is the
    // place to point to the help screen.
    if (std::strcmp(name, "help") == 0) host::write_note(help_hint);
}

void note_viewport(const layout_fractions& asked, const plot_settings& s,
                   const driver::device_record& d) {
    std::string options;
    // Adds an option to the list when its value differs from the standard one: a width of 0.9 and
    // an x of 0.3 give "-w 0.9 -r 0.3".
    auto given = [&](const char* option, double value, double standard) {
        if (value == standard) return;
        if (!options.empty()) options += ' ';
        options += host::formatted("%s %g", option, value);
    };
    given("-w", asked.width, 1.0);
    given("-h", asked.height, 1.0);
    given("-r", asked.x, 0.0);
    given("-u", asked.y, 0.0);
    // With all four at their standard values there is no option to name, and the sentence still
    // needs a subject.
    if (options.empty()) options = "the layout";
    host::write_note(host::formatted(viewport_text, options.c_str(), s.plot_x,
                                     s.plot_x + s.plot_width, s.plot_y, s.plot_y + s.plot_height,
                                     d.dev_ndc_width, d.dev_ndc_height));
}

void note_invisible_curves(const plot_settings& s, const driver::device_record& d) {
    // The 1-bit drawers of the two-colour mode light every pixel they draw,
    // whatever the colour.
    if (d.dev_max_color == 0 || s.last_point < 0) return;
    // With -b a new curve begins after each label that stands before the
    // last point.
    int curves = 1;
    if (s.break_after_label) {
        // A label at the last point starts no curve, as nothing follows it: with last point 9 and
        // labels at points 3 and 9 there are two curves.
        for (int16_t k = 0; k < s.label_count; ++k)
            if (s.label_point[k] < s.last_point) ++curves;
    }
    // Keeps k below inside curve_styles, which has max_curve_styles entries.
    if (curves > max_curve_styles) curves = max_curve_styles;
    long long invisible = 0;
    for (int k = 0; k < curves; ++k) {
        const int16_t n = s.curve_styles[k];
        // The mask keeps the bits that the mode can show: with a mask of 3, colours 0 and 4 both
        // come out as 0, the background.
        if ((decode_style(n, d.dev_max_color).color & d.dev_max_color) != 0) continue;
        // Counted before the limit is tested, so the total also covers the curves that get no note
        // of their own. Curves are numbered from 1 in the text, hence k + 1.
        if (++invisible <= max_notes_of_a_kind)
            host::write_note(
                host::formatted(n > 0 ? invisible_line_text : invisible_markers_text, n, k + 1));
    }
    if (invisible > max_notes_of_a_kind)
        host::write_note(host::formatted(more_curves_text, invisible - max_notes_of_a_kind,
                                         plural(invisible - max_notes_of_a_kind)));
}

void reset_notes_for_test() { notes = notes_record{}; }

}  // namespace app
