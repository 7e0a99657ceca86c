// The command line: the options, the numbers they read, the checks on
// logarithmic limits, the error messages and the help screen. Data input
// (data_input.h) calls parse_option once the data file is chosen; every
// error ends the program here, in text mode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace app {

// Carries out the option at arguments[0], count being the number of words
// left (the option included), and returns how many words it took (at least
// 1). An argument that is a leading part of an option's name (a lone "-"
// is one of every name) selects the first such option in a fixed order.
int16_t parse_option(int16_t count, char** arguments);
// Converts up to three consecutive numeric-looking words after the option
// into first, second and third; returns 1 + how many were taken. A word
// that looks numeric but holds no number is taken and leaves its place as
// it was.
int16_t read_numbers(int16_t count, char** arguments, double* first, double* second, double* third);
// 1 when argument is a leading part of name or the whole of it.
int16_t switch_matches(const char* argument, const char* name);
// 1 when every character of text is a digit or one of e E + - and '.'.
int16_t looks_numeric(const char* text);
// Replaces the value by its base-10 logarithm, or ends the program with a
// message when it is not positive.
void log_limit(double* place);
// Shows the help screen and ends with status: 0 when it was asked for, 1
// after an error.
[[noreturn]] void usage(int status);
// The messages of an option without its value and of an argument that is no
// option, then the help screen and the end with status 1. A hint for the
// slip, when not empty, is written on standard error after the help screen.
[[noreturn]] void argument_missing(const char* option, const std::string& hint = {});
[[noreturn]] void illegal_argument(const char* argument, const std::string& hint = {});
// A data value on a logarithmic axis that is not positive; the note (if
// any) follows the message on standard error.
[[noreturn]] void nonpositive_log_value(std::string_view note = {});

}  // namespace app
