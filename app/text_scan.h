// The characters of data lines and arguments as the application scans them.
// Two kinds of blank are told apart: the blank alone separates a line's
// words (the label search, the words of a note), while blanks and tabs
// both may stand around and after its numbers.
#pragma once

namespace app {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

constexpr bool is_blank_or_tab(char c) { return c == ' ' || c == '\t'; }

// True when the text holds nothing but blanks and tabs (or nothing).
constexpr bool only_blanks_and_tabs(const char* p) {
    for (; *p != '\0'; ++p)
        if (!is_blank_or_tab(*p)) return false;
    return true;
}

constexpr const char* skip_blanks(const char* p) {
    while (*p == ' ') ++p;
    return p;
}

constexpr const char* skip_blanks_and_tabs(const char* p) {
    while (is_blank_or_tab(*p)) ++p;
    return p;
}

// One past the word that begins at p: up to the next blank or the text's
// end (a tab is part of a word).
constexpr const char* skip_word(const char* p) {
    while (*p != '\0' && *p != ' ') ++p;
    return p;
}

}  // namespace app
