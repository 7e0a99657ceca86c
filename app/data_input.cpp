#include "app/data_input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "app/command_line.h"
#include "app/notes.h"
#include "app/number.h"
#include "app/plot_settings.h"
#include "app/text_scan.h"
#include "host/messages.h"
#include "platform/pc.h"

namespace app {

namespace {

constexpr const char* no_buffer_message = "can't allocate buffer";
constexpr const char* file_not_found_message = "file %s not found\n";
constexpr const char* console_device = "/dev/con";

// Stores the label of point i, if the line carries one after its numbers:
// a quoted text up to the next quote or the line's end, or one word.
// Returns where the stored label begins in the line (at its quote), or
// nullptr when none is stored.
const char* store_label(const char* line, int16_t i) {
    const char* p = skip_word(skip_blanks(line));
    if (!settings.auto_abscissa) p = skip_word(skip_blanks(p));
    p = skip_blanks(p);
    if (*p == '\0' || settings.label_count >= max_labels) return nullptr;
    const char* start = p;
    const char* end;
    if (*p == '"') {
        start = p + 1;
        end = std::strchr(start, '"');
        if (!end) end = start + std::strlen(start);
    } else {
        end = skip_word(p);
    }
    std::size_t length = static_cast<std::size_t>(end - start);
    char* copy = static_cast<char*>(take_heap(length + 1));
    if (!copy) return nullptr;  // no heap: the label is dropped
    std::memcpy(copy, start, length);
    copy[length] = '\0';
    settings.label_point[settings.label_count] = i;
    settings.label_text[settings.label_count] = copy;
    ++settings.label_count;
    return p;
}

// A value on a logarithmic axis becomes its base-10 logarithm. axis and
// line name the value in the note of the error end.
void to_logarithm(double* value, char axis, int64_t line) {
    if (*value <= 0.0)
        nonpositive_log_value(host::notes_on() ? log_value_note(axis, *value, line)
                                               : std::string());
    *value = std::log10(*value);
}

// What comes before a line's numbers: false for a comment (';' in the first
// column) or a line of white space only; the line feed is removed.
bool holds_data(char* line) {
    if (line[0] == ';') return false;
    std::size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == '\n') line[length - 1] = '\0';
    return !only_blanks_and_tabs(line);
}

// What may follow a number that a line plainly holds: a blank, a tab or the
// line's end.
constexpr std::array<bool, 256> make_number_ends() {
    std::array<bool, 256> ends{};
    ends[' '] = ends['\t'] = ends['\0'] = true;
    return ends;
}
constexpr std::array<bool, 256> number_ends = make_number_ends();

bool ends_number(const char* p) { return number_ends[static_cast<unsigned char>(*p)]; }

// The running extremes start beyond every number, so that the first point
// sets all four; without points they stay there.
struct extremes {
    double lowest_x = HUGE_VAL, highest_x = -HUGE_VAL;
    double lowest_y = HUGE_VAL, highest_y = -HUGE_VAL;
};

// The note of a line that is not plainly its numbers, or carries a label.
[[gnu::noinline]] void look_at_line(const data_line& l) {
    if (!l.plain || label_needs_look(l.label)) note_data_line(l, settings.auto_abscissa);
}

// Why reading stopped.
enum class stop : int16_t { end_of_input, points, labels };

struct reading {
    int16_t points = 0;
    stop stopped = stop::end_of_input;
    int64_t last_line = 0;  // the number of the last line read
};

// The pieces that read_line gave besides the points, counted as they come:
// every piece gave a point or was skipped, and every piece but those that
// go on with a longer line began a line. So the number of the line being
// read is known when a note asks for it, and clean lines carry no counter.
struct pieces {
    int64_t skipped = 0;        // comments and blank lines
    int64_t continuations = 0;  // pieces that go on with a longer line

    // The number of the line of the piece just read, while it is to give
    // point i; once it has given it (or been skipped), line_of(i) - 1.
    int64_t line_of(int16_t i) const { return i + skipped + 1 - continuations; }
};

// Reads the data lines into the point arrays. Lines are numbered as the
// input has them: the pieces of a line longer than the buffer share its
// number. With notes on, a line that is not plainly its numbers (each
// followed by white space or the line's end) with at most a label that is
// no number is looked at for its note.
reading read_points(extremes& e) {
    plot_settings& s = settings;
    const bool notes = host::notes_on();
    char line[line_buffer_size];
    reading r;
    int16_t i = 0;
    pieces p;
    bool cut = false;  // the piece before was cut from a longer line
    int64_t long_line_noted = 0;
    while (i < max_points) {
        const int count = platform::read_line(s.input, line, line_buffer_size);
        if (count < 0) break;
        const bool continued = cut;
        cut = count == line_buffer_size - 1 && line[count - 1] != '\n';
        if (continued) [[unlikely]] {
            ++p.continuations;
            // A line of exactly the buffer's length leaves only its line
            // feed for the next piece: it was read whole.
            const bool line_end_only = count == 1 && line[0] == '\n';
            if (notes && !line_end_only && long_line_noted != p.line_of(i)) {
                long_line_noted = p.line_of(i);
                if (platform::bare_carriage_return_read(s.input, true))
                    note_bare_carriage_returns(long_line_noted);
                else
                    note_long_line(long_line_noted);
            }
        }
        if (!holds_data(line)) {
            ++p.skipped;
            continue;
        }

        // Like two "%lf" conversions: the second starts where the first
        // ended, and is not tried when the first found no number. What the
        // line does not supply is 0.
        s.x_values[i] = 0.0;
        s.y_values[i] = 0.0;
        const char* x_end = nullptr;
        const char* end;
        // What follows the first number: with one number a line, the end of
        // the text, which never needs a look.
        const char* after_first = "";
        if (s.auto_abscissa) {
            s.x_values[i] = s.abscissa_start;
            s.abscissa_start = s.abscissa_start + s.abscissa_step;
            end = convert_number(line, &s.y_values[i]);
        } else if ((x_end = convert_number(line, &s.x_values[i]))) {
            after_first = x_end;
            end = convert_number(x_end, &s.y_values[i]);
        } else {
            end = nullptr;
        }
        const char* label = store_label(line, i);
        // A line is looked at when it does not plainly hold its numbers, and
        // when it does and carries a label. A piece cut from a longer line
        // is noted once as such (above), not for what it reads as.
        auto look = [&](bool plain) {
            if (!notes || continued || cut) return;
            // Lines run together by bare carriage returns are noted for that.
            if (platform::bare_carriage_return_read(s.input, true))
                note_bare_carriage_returns(p.line_of(i));
            else
                look_at_line({line, p.line_of(i), i, s.x_values[i], s.y_values[i], end, x_end,
                              plain, label});
        };
        if (!end || !ends_number(end) || !ends_number(after_first)) [[unlikely]]
            look(false);
        else if (label) [[unlikely]]
            look(true);

        // Generated abscissas count in decades already.
        if (s.x_log && !s.auto_abscissa) to_logarithm(&s.x_values[i], 'x', p.line_of(i));
        if (s.y_log) to_logarithm(&s.y_values[i], 'y', p.line_of(i));

        double x = s.x_values[i], y = s.y_values[i];
        if (x < e.lowest_x) e.lowest_x = x;
        if (x > e.highest_x) e.highest_x = x;
        if (y < e.lowest_y) e.lowest_y = y;
        if (y > e.highest_y) e.highest_y = y;

        ++i;
        if (s.label_count == max_labels) {
            r.stopped = stop::labels;
            break;
        }
    }
    if (i == max_points && r.stopped == stop::end_of_input) r.stopped = stop::points;
    r.points = i;
    r.last_line = p.line_of(i) - 1;
    return r;
}

// The note of a reading that stopped before the end of the input; nothing
// of the rest is taken, and nothing is waited for. Where what follows is
// not known yet (a terminal, a pipe whose writer has more to come), the
// note says where reading stopped and no more.
void note_stop(const reading& r, platform::stream* input) {
    if (r.stopped == stop::end_of_input || !host::notes_on()) return;
    const platform::input_ahead ahead = platform::look_ahead(input);
    if (ahead == platform::input_ahead::end) return;
    const bool goes_on = ahead == platform::input_ahead::data;
    if (r.stopped == stop::points)
        note_point_limit(r.last_line, goes_on);
    else
        note_label_limit(r.last_line, goes_on);
}

// Takes from the data the limits that the options did not give.
void complete_limits(int16_t limit_count, double lowest, double highest, double* min, double* max) {
    if (limit_count == 0) *min = lowest;
    if (limit_count <= 1) *max = highest;
}

}  // namespace

void read_data(int argc, char** argv) {
    plot_settings& s = settings;
    s.x_values = static_cast<double*>(take_heap(max_points * sizeof(double)));
    s.y_values = static_cast<double*>(take_heap(max_points * sizeof(double)));
    if (!s.x_values || !s.y_values) {
        platform::console_write(no_buffer_message);
        platform::exit_program(1);
    }
    std::fill_n(s.curve_styles, max_curve_styles, int16_t{1});
    s.label_point[0] = -1;

    // argv[0] is the program's name; the arguments follow it.
    if (argc > 1 && switch_matches(argv[1], "?")) usage(0);
    int next = 1;
    if (argc <= 1 || argv[1][0] == '-') {
        s.input = platform::standard_input();
        s.from_stdin = 1;
    } else {
        s.input = platform::open_file(argv[1]);
        if (!s.input) {
            platform::console_printf(file_not_found_message, argv[1]);
            note_open_failure(argv[1], platform::last_open_error());
            platform::exit_program(1);
        }
        next = 2;
    }
    notes_begin(s.from_stdin ? nullptr : argv[1]);

    // parse_option counts in 16 bits: it is shown at most INT16_MAX of the
    // words left. That is more than any option takes, save a quoted title
    // without its closing quote over that many words: the title then ends
    // there and the words after it are read as options.
    while (next < argc) {
        int16_t count = static_cast<int16_t>(std::min(argc - next, int{INT16_MAX}));
        next += parse_option(count, argv + next);
    }

    if (s.auto_abscissa && s.abscissa_count == 0 && s.x_limit_count != 0)
        s.abscissa_start = s.x_min;
    note_grid_style(s.grid_style);

    if (s.from_stdin && platform::is_terminal(s.input)) note_keyboard();
    extremes e;
    const reading r = read_points(e);
    const int16_t points = r.points;
    finish_data_notes(points, argc == 2 && !s.from_stdin && argv[1][1] == '\0',
                      host::notes_on() && platform::bare_carriage_return_read(s.input, false));
    note_stop(r, s.input);

    // The standard input may have been a redirected file: the final key
    // comes from the console device, where there is one.
    if (s.from_stdin) {
        if (platform::stream* console = platform::open_file(console_device)) s.input = console;
    }

    complete_limits(s.x_limit_count, e.lowest_x, e.highest_x, &s.x_min, &s.x_max);
    complete_limits(s.y_limit_count, e.lowest_y, e.highest_y, &s.y_min, &s.y_max);
    s.last_point = static_cast<int16_t>(points - 1);
    note_limits(s, points);

    if (s.transpose) {
        std::swap(s.x_log, s.y_log);
        std::swap(s.x_limit_count, s.y_limit_count);
        std::swap(s.x_values, s.y_values);
        std::swap(s.x_min, s.y_min);
        std::swap(s.x_max, s.y_max);
    }
}

}  // namespace app
