// The command line: the option table, the arguments of each option, the
// checks on logarithmic limits, the error messages and the help screen.
#include "app/command_line.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/number.h"
#include "app/plot_settings.h"
#include "package/package.h"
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

// The options in the order they are tried; the first that the argument
// matches decides, so a lone "-" is -a and "-x" is never -xl.
enum option : int16_t {
    opt_a,
    opt_b,
    opt_c,
    opt_d,
    opt_g,
    opt_h,
    opt_l,
    opt_r,
    opt_t,
    opt_u,
    opt_w,
    opt_n,
    opt_m,
    opt_x,
    opt_y,
    opt_xl,
    opt_yl,
    option_count
};
constexpr const char* option_names[option_count] = {
    "-a", "-b", "-c", "-d", "-g", "-h", "-l",  "-r",  "-t",
    "-u", "-w", "-n", "-m", "-x", "-y", "-xl", "-yl",
};
static_assert(sizeof option_names / sizeof option_names[0] == 17);

// The option at arguments[0] needs a value after it.
void require_value(int16_t count, char** arguments) {
    if (count < 2) argument_missing(arguments[0]);
}

// The option at arguments[0] needs a numeric-looking value after it.
void require_numeric_value(int16_t count, char** arguments) {
    if (count < 2 || !looks_numeric(arguments[1])) argument_missing(arguments[0]);
}

// The leading number of the value after the option; 0 if there is none.
double numeric_value(int16_t count, char** arguments) {
    require_numeric_value(count, arguments);
    double value = 0.0;
    convert_number(arguments[1], &value);
    return value;
}

// -x, -y, -xl, -yl: up to three numbers, the third read for nothing; with
// a logarithmic axis each number given goes through log_limit in order.
int16_t read_limits(int16_t count, char** arguments, double* min, double* max, int16_t* limit_count,
                    int16_t* log_flag, bool logarithmic) {
    double third = 0.0;
    int16_t used = read_numbers(count, arguments, min, max, &third);
    *limit_count = static_cast<int16_t>(used - 1);
    if (logarithmic) {
        double* places[] = {min, max, &third};
        for (int16_t k = 0; k < *limit_count; ++k) log_limit(places[k]);
        *log_flag = 1;
    }
    return used;
}

// -l: the next word is the title; a word that begins with a double quote
// starts a title that runs over the following words, joined by blanks, up
// to the closing quote or the last argument. The buffer keeps at most
// title_buffer_size - 1 characters: a word that does not fit is cut and
// the title is then full, but a closing quote is still looked for in every
// word, whether or not it fitted.
int16_t read_title(int16_t count, char** arguments) {
    require_value(count, arguments);
    settings.title_given = 1;
    if (arguments[1][0] != '"') {
        settings.title = arguments[1];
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
    settings.title = title;
    return k;
}

// -m: up to max_curve_styles numeric-looking words, one style each from the
// first entry on.
int16_t read_curve_styles(int16_t count, char** arguments) {
    int16_t k = 1;
    while (k < count && looks_numeric(arguments[k]) && k <= max_curve_styles) {
        settings.curve_styles[k - 1] = leading_integer(arguments[k]);
        ++k;
    }
    return k;
}

[[noreturn]] void show_help(int status) {
    for (const char* line : help_page_1) platform::console_write(line);
    platform::read_key_with_echo();
    for (const char* line : help_page_2) platform::console_write(line);
    platform::exit_program(status);
}

}  // namespace

int16_t switch_matches(const char* argument, const char* name) {
    // The name's terminating zero differs from any character of a longer
    // argument, so the walk never reads past the name.
    for (std::size_t k = 0; argument[k] != '\0'; ++k)
        if (argument[k] != name[k]) return 0;
    return 1;
}

int16_t looks_numeric(const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
        char c = *p;
        if (!((c >= '0' && c <= '9') || c == 'e' || c == 'E' || c == '+' || c == '-' || c == '.'))
            return 0;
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

void usage(int status) { show_help(status); }

void argument_missing(const char* option) {
    platform::console_printf(argument_missing_message, option);
    show_help(1);
}

void illegal_argument(const char* argument) {
    platform::console_write(argument);
    platform::console_write(illegal_argument_message);
    show_help(1);
}

void nonpositive_log_value() {
    platform::console_write(log_value_message);
    platform::exit_program(1);
}

int16_t parse_option(int16_t count, char** arguments) {
    int16_t index = 0;
    while (index < option_count && !switch_matches(arguments[0], option_names[index])) ++index;
    plot_settings& s = settings;
    switch (index) {
    case opt_a: {
        double third = 0.0;
        int16_t used = read_numbers(count, arguments, &s.abscissa_step, &s.abscissa_start, &third);
        s.abscissa_count = static_cast<int16_t>(used - 1);
        s.auto_abscissa = 1;
        return used;
    }
    case opt_b:
        s.break_after_label = 1;
        return 1;
    case opt_c:
        require_value(count, arguments);
        s.default_label_given = 1;
        s.default_label = arguments[1];
        return 2;
    case opt_d:
        package::state.view_debug = 1;
        return 1;
    case opt_g:
        require_numeric_value(count, arguments);
        s.grid_style = leading_integer(arguments[1]);
        return 2;
    case opt_h:
        s.plot_height = numeric_value(count, arguments);
        return 2;
    case opt_l:
        return read_title(count, arguments);
    case opt_r:
        s.plot_x = numeric_value(count, arguments);
        return 2;
    case opt_t:
        s.transpose = 1;
        return 1;
    case opt_u:
        s.plot_y = numeric_value(count, arguments);
        return 2;
    case opt_w:
        s.plot_width = numeric_value(count, arguments);
        return 2;
    case opt_n:
        s.axis_numbers = 0;
        return 1;
    case opt_m:
        return read_curve_styles(count, arguments);
    case opt_x:
        return read_limits(count, arguments, &s.x_min, &s.x_max, &s.x_limit_count, &s.x_log, false);
    case opt_y:
        return read_limits(count, arguments, &s.y_min, &s.y_max, &s.y_limit_count, &s.y_log, false);
    case opt_xl:
        return read_limits(count, arguments, &s.x_min, &s.x_max, &s.x_limit_count, &s.x_log, true);
    case opt_yl:
        return read_limits(count, arguments, &s.y_min, &s.y_max, &s.y_limit_count, &s.y_log, true);
    default:
        illegal_argument(arguments[0]);
    }
}

}  // namespace app
