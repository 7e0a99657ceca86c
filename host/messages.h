// The program's own messages on standard error (not the PC's console), and
// the words in them.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace host {

// A message on standard error, written after the standard output so far
// (flush_standard_output), so that the two streams keep their order. The
// bytes are written as given, never as a format.
void write_error(std::string_view message);

// A note for the user on standard error: "kurvo: ", the text and a line end,
// through write_error. With notes off (KURVO_NOTES=off, as the emulated PC
// reads it) nothing is written and notes_on() is false. When the standard
// output has left a line open on a terminal that standard error shows too,
// the note begins on a line of its own.
void write_note(std::string_view text);
bool notes_on();
void set_notes_on(bool on);

// A word from the user's own input (a file name, an argument, a value) as a
// note or message shows it: control characters, C1 controls and bytes that
// are not well-formed UTF-8 become \xNN, so nothing in it can drive the
// terminal; every other character stays as it is.
std::string shown(std::string_view word);
// A setting's value as a message shows it: its first 200 bytes, shown.
std::string shown_value(std::string_view value);

// The reason an errno value stands for, in the words every build of the
// program uses ("No such file or directory"), whatever the system's own
// library would say.
const char* error_text(int error);

// The formats the compiler checks them against: those of the C library's
// printf, which on mingw-w64 is its own C99 one (gnu_printf), not the old
// system library's that the compiler assumes there.
#ifdef __MINGW_PRINTF_FORMAT
#define KURVO_PRINTF_FORMAT __MINGW_PRINTF_FORMAT
#else
#define KURVO_PRINTF_FORMAT printf
#endif

// The arguments formatted by format as printf does, into a string of any
// length; empty when the format cannot be carried out. The format is one of
// the system's own texts, never user-supplied text.
std::string formatted(const char* format, ...) __attribute__((format(KURVO_PRINTF_FORMAT, 1, 2)));
// The same with the arguments as a va_list, as vsnprintf takes them; the
// caller ends the list.
std::string vformatted(const char* format, std::va_list args)
    __attribute__((format(KURVO_PRINTF_FORMAT, 1, 0)));

namespace testing {

// The notes written since the last call: under test (host::testing::reset)
// they are kept here, not written to standard error.
std::string take_notes();

}  // namespace testing

}  // namespace host
