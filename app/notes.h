// Notes for the user on standard error, beside the PC's console: what
// the input became where it is not what it seems to say, and how to get
// what was meant. Each note is one line, "kurvo: WHERE: what; how"
// (host::write_note), WHERE being the data's "FILE:LINE" (or
// "standard input:LINE") or the option the note is about. Words from the
// user's input are shown with their control bytes made visible. At most
// max_notes_of_a_kind notes of one kind are written, then one line counts
// the rest. Nothing here touches the console, the picture or the status.
//
// Data input calls in only for a line that is not plainly its numbers with
// at most a word of label, so that clean input costs nothing; the command
// line calls in only on its way to an error end.
#pragma once

#include <cstdint>
#include <string>

#include "app/plot_settings.h"
#include "app/text_scan.h"
#include "driver/device.h"

namespace app {

constexpr int max_notes_of_a_kind = 5;

// A run begins: the data come from the file of that name as given, or from
// the standard input (nullptr); nothing has been noted yet.
void notes_begin(const char* file_name);

// What data input knows of a line that needs a look: the line as read (its
// line feed removed), its line number, the point it gave, as read (before
// any logarithm), where its numbers ended, whether the line plainly holds
// them, and the label stored from it.
struct data_line {
    const char* text;
    int64_t number;
    int16_t point;
    double x, y;
    const char* numbers_end;  // one past the numbers; nullptr when the line does not supply them
    const char* x_end;        // two numbers a line: one past x; nullptr when there is no x
    bool plain;               // numbers supplied, each followed by a blank, a tab or the line's end
    const char* label;        // the stored label's start, its opening quote included; or nullptr
};

// True when a line that supplied its numbers, each followed by a blank, a
// tab or the line's end, still needs a look: its label may be a number or a
// '#' comment.
inline bool label_needs_look(const char* label) {
    const char c = label[0];
    return is_digit(c) || c == '+' || c == '-' || c == '.' || c == '#';
}

// The notes of data lines, as they are read.
void note_data_line(const data_line& line, int16_t auto_abscissa);
// A line longer than the line buffer goes on in the piece just read.
void note_long_line(int64_t number);
// Reading stopped at the max_points-th point, or at the max_labels-th label,
// on line number, and the input goes on (goes_on), or what follows is not
// known yet (a terminal, a pipe with more to come).
void note_point_limit(int64_t number, bool goes_on);
void note_label_limit(int64_t number, bool goes_on);
// The data are read from a person at the keyboard.
void note_keyboard();
// A line that holds bare carriage returns (not followed by a line feed),
// which read_line drops, so that lines ended by them run together: noted
// once, in place of what the line would be noted for.
void note_bare_carriage_returns(int64_t number);
// The end of the data: the bare carriage returns the input held, when no
// line has been noted for them; the counts of the notes that were not
// written, each with its kind; and, when the only argument was a data file
// of a one-letter name (what the shell makes of an unquoted ?), that it
// read badly or gave no point.
void finish_data_notes(int16_t points, bool one_letter_file, bool bare_carriage_returns);
// The text of the note for a value on a logarithmic axis that is not
// positive, at line number; axis is 'x' or 'y'.
std::string log_value_note(char axis, double value, int64_t number);

// The options: limits whose lower one is not below the upper (linear axes,
// before the transposition), and a grid style outside 0..2.
void note_limits(const plot_settings& s, int16_t points);
void note_grid_style(int16_t grid_style);

// The command line's error ends. The hints are written after the help
// screen (an empty text: no hint).
// For an option without its value: arguments[0] is the option, count the
// words left.
std::string missing_value_hint(int16_t count, char** arguments);
// For an argument that is no option; next is the word after it or nullptr;
// glued is the option whose name starts the argument and takes a value, or
// nullptr.
std::string illegal_argument_hint(char** arguments, const char* next, const char* glued);
// -l took the unquoted word title; the next word is at after.
void note_unquoted_title(const char* title, char** after);
// -m took as many styles as it holds; the next word, at after, is an
// argument of its own.
void note_styles_full(char** after);
// A data file that could not be opened: the system's reason, as errno.
void note_open_failure(const char* name, int error);

// After the picture, with the display back in text mode: a viewport that
// the viewing transformation replaced by the whole screen (the fractions as
// the options left them, and the viewport the layout made of them in s),
// and curves drawn in the background colour.
struct layout_fractions {
    double width, height, x, y;
};
void note_viewport(const layout_fractions& asked, const plot_settings& s,
                   const driver::device_record& d);
void note_invisible_curves(const plot_settings& s, const driver::device_record& d);

// Part of testing::reset.
void reset_notes_for_test();

}  // namespace app
