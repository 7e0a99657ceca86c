// The command line: the option table, the arguments of each option, the
// checks on logarithmic limits, the error messages and the help screen.
#include "app/command_line.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <variant>

#include "app/notes.h"
#include "app/number.h"
#include "app/plot_settings.h"
#include "app/text_scan.h"
#include "package/package.h"
#include "host/messages.h"
#include "platform/pc.h"

namespace app {

namespace {

constexpr const char* argument_missing_message = "argument missing for switch %s";
constexpr const char* illegal_argument_message = " isn't a legal argument \n\n";
constexpr const char* log_limit_message = "nonpositive argument %f for log axis";
constexpr const char* log_value_message = "nonpositive value along logrithmic axis ";
constexpr const char* out_of_space_message = "out of space";

constexpr const char* help_page_1[] = {
    "sample usage...      kurvo  [data_file] [options]\n",
    "options are:\n",
    "  -a  [step [start]] automatic abscissas \n",
    "  -b                 break graph after each label (see -m)\n",
    "  -c  <text>         default label for points \n",
    "  -g  <style>        grid style: 0=none 1=frame 2=full \n",
    "  -l  \"<text>\"       label to appear above graph \n",
    "  -m  n1 n2 n3...    n positive for line styles: \n",
    "                     n=WCS, where W=width, C=color, S=dash style,\n",
    "                     or nonpositive for markers \n",
    "  -n                 omit numbers on axes \n",
    "  -t                 transpose x & y \n",
    "  -w  <num>          fraction of screen width to use\n",
    "  -h  <num>          fraction of screen height to use\n",
    "  -r  <num>          fraction of screen to move right before plotting\n",
    "  -u  <num>          fraction of screen to move up before plotting\n",
    "  -x[l]  [min [max]]  l signals log axis,\n",
    "                      x axis extends from min to max \n",
    "  -y[l]  [min [max]]  similar for y axis\n",
    "           --- press any key to continue ---",
};

// The leading carriage return puts the first line over the prompt.
constexpr const char* help_page_2[] = {
    "\rInput file is pairs of floating point numbers (x and y values).\n",
    "Each pair may optionally be followed by a label.\n\n",
};

// What an option reads after its name, and where it puts it: one kind of
// value each, read by its read_value below.
namespace value {
// Nothing: the option only sets its flag.
struct none {};
// The next word, whatever it is.
struct word {
    const char** place;
};
// The next word, which must look numeric: its leading integer.
struct integer {
    int16_t* place;
};
// The next word, which must look numeric: its leading number, 0 if none.
struct number {
    double* place;
};
// Up to three numbers into first and second (the third is read and has no
// effect), and how many followed into count; with logarithms, each number
// given then replaced by its logarithm.
struct numbers {
    double* first;
    double* second;
    int16_t* count;
    bool logarithms = false;
};
// The next word, or from a leading double quote the words up to the
// closing one.
struct title {
    const char** place;
};
// Up to max_curve_styles numeric-looking words, an integer each from first
// on.
struct styles {
    int16_t* first;
};
}  // namespace value

using reads = std::variant<value::none, value::word, value::integer, value::number, value::numbers,
                           value::title, value::styles>;

struct option {
    const char* name;
    reads what;
    int16_t* flag = nullptr;  // set to flag_value once the values are read
    int16_t flag_value = 1;
};

// The options in the order they are tried: the first whose name the
// argument matches decides, so a lone "-" is -a and "-x" is never -xl.
constexpr option options[] = {
    {"-a",
     value::numbers{&settings.abscissa_step, &settings.abscissa_start, &settings.abscissa_count},
     &settings.auto_abscissa},
    {"-b", value::none{}, &settings.break_after_label},
    {"-c", value::word{&settings.default_label}, &settings.default_label_given},
    {"-d", value::none{}, &package::state.view_debug},
    {"-g", value::integer{&settings.grid_style}},
    {"-h", value::number{&settings.plot_height}},
    {"-l", value::title{&settings.title}, &settings.title_given},
    {"-r", value::number{&settings.plot_x}},
    {"-t", value::none{}, &settings.transpose},
    {"-u", value::number{&settings.plot_y}},
    {"-w", value::number{&settings.plot_width}},
    {"-n", value::none{}, &settings.axis_numbers, 0},
    {"-m", value::styles{settings.curve_styles}},
    {"-x", value::numbers{&settings.x_min, &settings.x_max, &settings.x_limit_count}},
    {"-y", value::numbers{&settings.y_min, &settings.y_max, &settings.y_limit_count}},
    {"-xl", value::numbers{&settings.x_min, &settings.x_max, &settings.x_limit_count, true},
     &settings.x_log},
    {"-yl", value::numbers{&settings.y_min, &settings.y_max, &settings.y_limit_count, true},
     &settings.y_log},
};

// 1 when argument is a leading part of name or the whole of it. The name's
// terminating zero differs from any character of a longer argument, so the
// walk never reads past the name.
constexpr int16_t leading_part(const char* argument, const char* name) {
    for (std::size_t k = 0; argument[k] != '\0'; ++k)
        if (argument[k] != name[k]) return 0;
    return 1;
}

// The option that an argument selects: the first whose name the argument
// matches; nullptr when it matches none.
constexpr const option* selected_option(const char* argument) {
    for (const option& o : options)
        if (leading_part(argument, o.name)) return &o;
    return nullptr;
}

constexpr bool same_text(const char* a, const char* b) {
    for (; *a != '\0' || *b != '\0'; ++a, ++b)
        if (*a != *b) return false;
    return true;
}

// Every option is selected by its own name: no option before it has a name
// that its name is a leading part of.
constexpr bool every_option_reachable() {
    for (const option& o : options)
        if (selected_option(o.name) != &o) return false;
    return true;
}

static_assert(every_option_reachable(), "a name is shadowed by an earlier one");
static_assert(same_text(selected_option("-")->name, "-a"));
static_assert(same_text(selected_option("-x")->name, "-x"));
static_assert(selected_option("-xx") == nullptr && selected_option("?") == nullptr);

// The help screen, then the hint (if any) on standard error, and the end.
[[noreturn]] void show_help(int status, const std::string& hint) {
    for (const char* line : help_page_1) platform::console_write(line);
    platform::read_key_with_echo();
    for (const char* line : help_page_2) platform::console_write(line);
    if (!hint.empty()) host::write_note(hint);
    platform::exit_program(status);
}

[[noreturn]] void missing_value(int16_t count, char** arguments) {
    argument_missing(arguments[0],
                     host::notes_on() ? missing_value_hint(count, arguments) : std::string());
}

// The option whose whole name begins the argument, with more after it that
// the option would take as its value (for an option of numbers, a
// numeric-looking rest): the value glued to its option, as in -g2 or -x0.
// nullptr when there is none.
const option* glued_option(const char* argument) {
    const option* longest = nullptr;
    std::size_t longest_length = 0;
    for (const option& o : options) {
        const std::size_t n = std::strlen(o.name);
        if (n > longest_length && std::strncmp(argument, o.name, n) == 0 && argument[n] != '\0') {
            longest = &o;
            longest_length = n;
        }
    }
    if (!longest) return nullptr;
    const char* rest = argument + longest_length;
    const reads& what = longest->what;
    if (std::holds_alternative<value::none>(what)) return nullptr;
    if (std::holds_alternative<value::word>(what) || std::holds_alternative<value::title>(what))
        return longest;
    return looks_numeric(rest) ? longest : nullptr;
}

[[noreturn]] void illegal(int16_t count, char** arguments) {
    std::string hint;
    if (host::notes_on()) {
        const option* glued = glued_option(arguments[0]);
        hint = illegal_argument_hint(arguments, count > 1 ? arguments[1] : nullptr,
                                     glued ? glued->name : nullptr);
    }
    illegal_argument(arguments[0], hint);
}

// The option at arguments[0] needs a value after it.
void require_value(int16_t count, char** arguments) {
    if (count < 2) missing_value(count, arguments);
}

// The option at arguments[0] needs a numeric-looking value after it.
void require_numeric_value(int16_t count, char** arguments) {
    if (count < 2 || !looks_numeric(arguments[1])) missing_value(count, arguments);
}

// The leading number of the value after the option; 0 if there is none.
double numeric_value(int16_t count, char** arguments) {
    require_numeric_value(count, arguments);
    double value = 0.0;
    convert_number(arguments[1], &value);
    return value;
}

// -l: the next word is the title; a word that begins with a double quote
// starts a title that runs over the following words, joined by blanks, up
// to the closing quote or the last argument. The buffer keeps at most
// title_buffer_size - 1 characters: a word that does not fit is cut and
// the title is then full, but a closing quote is still looked for in every
// word, whether or not it fitted.
int16_t read_title(int16_t count, char** arguments, const char** place) {
    require_value(count, arguments);
    if (arguments[1][0] != '"') {
        *place = arguments[1];
        note_unquoted_title(arguments[1], arguments + 2);
        return 2;
    }
    char* title = title_buffer();
    if (!title) {
        platform::console_write(out_of_space_message);
        platform::exit_program(1);
    }
    constexpr std::size_t room = title_buffer_size - 1;
    std::size_t used = 0;
    auto append = [&](const char* text, std::size_t length) {
        std::size_t taken = std::min(length, room - used);
        std::memcpy(title + used, text, taken);
        used += taken;
    };
    int16_t k = 1;
    while (k < count) {
        const char* word = k == 1 ? arguments[1] + 1 : arguments[k];  // past the opening quote
        const char* quote = std::strchr(word, '"');
        append(word, quote ? static_cast<std::size_t>(quote - word) : std::strlen(word));
        ++k;
        if (quote) break;
        append(" ", 1);
    }
    title[used] = '\0';
    *place = title;
    return k;
}

// -m: up to max_curve_styles numeric-looking words, one style each from the
// first entry on.
int16_t read_curve_styles(int16_t count, char** arguments, int16_t* styles) {
    int16_t k = 1;
    while (k < count && looks_numeric(arguments[k]) && k <= max_curve_styles) {
        styles[k - 1] = leading_integer(arguments[k]);
        ++k;
    }
    if (k > max_curve_styles) note_styles_full(arguments + k);
    return k;
}

// The readers of the kinds of value: each reads what its option takes
// after the name at arguments[0] into its places and returns the number of
// words taken, the option included.
int16_t read_value(const value::none&, int16_t, char**) { return 1; }

int16_t read_value(const value::word& v, int16_t count, char** arguments) {
    require_value(count, arguments);
    *v.place = arguments[1];
    return 2;
}

int16_t read_value(const value::integer& v, int16_t count, char** arguments) {
    require_numeric_value(count, arguments);
    *v.place = leading_integer(arguments[1]);
    return 2;
}

int16_t read_value(const value::number& v, int16_t count, char** arguments) {
    *v.place = numeric_value(count, arguments);
    return 2;
}

// The third number is read for nothing; with logarithms each number given
// goes through log_limit in order, the third included.
int16_t read_value(const value::numbers& v, int16_t count, char** arguments) {
    double third = 0.0;
    const int16_t used = read_numbers(count, arguments, v.first, v.second, &third);
    *v.count = static_cast<int16_t>(used - 1);
    if (v.logarithms) {
        double* places[] = {v.first, v.second, &third};
        for (int16_t k = 0; k < *v.count; ++k) log_limit(places[k]);
    }
    return used;
}

int16_t read_value(const value::title& v, int16_t count, char** arguments) {
    return read_title(count, arguments, v.place);
}

int16_t read_value(const value::styles& v, int16_t count, char** arguments) {
    return read_curve_styles(count, arguments, v.first);
}

}  // namespace

int16_t switch_matches(const char* argument, const char* name) {
    return leading_part(argument, name);
}

int16_t looks_numeric(const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
        char c = *p;
        if (!(is_digit(c) || c == 'e' || c == 'E' || c == '+' || c == '-' || c == '.')) return 0;
    }
    return 1;
}

int16_t read_numbers(int16_t count, char** arguments, double* first, double* second,
                     double* third) {
    int16_t k = 1;
    for (double* place : {first, second, third}) {
        if (k < count && looks_numeric(arguments[k])) {
            convert_number(arguments[k], place);
            ++k;
        }
    }
    return k;
}

void log_limit(double* place) {
    if (*place > 0.0) {
        *place = std::log10(*place);
        return;
    }
    platform::console_printf(log_limit_message, *place);
    platform::exit_program(1);
}

void usage(int status) { show_help(status, {}); }

void argument_missing(const char* option, const std::string& hint) {
    platform::console_printf(argument_missing_message, option);
    show_help(1, hint);
}

void illegal_argument(const char* argument, const std::string& hint) {
    platform::console_write(argument);
    platform::console_write(illegal_argument_message);
    show_help(1, hint);
}

void nonpositive_log_value(std::string_view note) {
    platform::console_write(log_value_message);
    if (!note.empty()) host::write_note(note);
    platform::exit_program(1);
}

int16_t parse_option(int16_t count, char** arguments) {
    const option* o = selected_option(arguments[0]);
    if (!o) illegal(count, arguments);
    const int16_t used =
        std::visit([&](const auto& v) { return read_value(v, count, arguments); }, o->what);
    if (o->flag) *o->flag = o->flag_value;
    return used;
}

}  // namespace app
