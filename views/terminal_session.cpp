// The terminal session: one terminal view's hold on the terminal, from the
// start of graphics mode to its end.
#include "views/terminal_session.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/files.h"
#include "host/messages.h"
#include "host/signals.h"
#include "host/terminal.h"
#include "views/fitting.h"
#include "views/terminal_text.h"

namespace views {

using host::terminal_size;
using host::write_all;
using platform::screen_image;

namespace {

// The terminal as the session found it, what it needs to put it back, and
// how it draws. The restorer may run in a signal handler, so it only reads
// these, writes, and gives the terminal's mode back (the host keeps how it
// was: host::hold_terminal).
struct terminal_session {
    host::file in;   // where keys and answers are read
    host::file out;  // where pictures are written
    host::file tty;  // the controlling terminal when the session opened it
    const char* restore_text = "";
    host::signal_flag active = 0;
    // Given back while the program is stopped; to be drawn again once taken.
    host::signal_flag suspended = 0;
    host::signal_flag redraw = 0;
    const terminal_protocol* protocol = &terminal_protocols.back();
    terminal_answers answers;  // to the queries sent when the session opened
    bool truecolor = true;
    int cell_width = 0;  // from the terminal's answer, 0 when unknown
    int cell_height = 0;
};

terminal_session session;

// Taking the terminal: the other screen, cleared, the cursor hidden.
constexpr char take_screen[] = "\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J";

// Writes to the terminal do not check for errors: a terminal that went
// away has nothing more to show.
void restore_terminal() {
    if (!session.active) return;
    session.active = 0;
    (void)write_all(session.out, session.restore_text, std::strlen(session.restore_text));
    host::give_terminal_back(host::terminal_holder::view);
}

// The program is stopped from outside: the terminal is the shell's until
// it is continued.
void give_terminal_back() {
    if (!session.active) return;
    restore_terminal();
    session.suspended = 1;
}

// Continued in the foreground, the session takes the terminal again and the
// key wait draws the picture again. Continued in the background, it leaves
// the terminal to the shell (touching it would stop the program again) until
// it is brought to the foreground: by a continue, or as the key wait finds.
void take_terminal_again() {
    if (!session.suspended || !host::in_foreground(session.in)) return;
    session.suspended = 0;
    host::take_terminal_again(host::terminal_holder::view);
    (void)write_all(session.out, take_screen);
    session.active = 1;
    session.redraw = 1;
}

void release_files() {
    host::release_terminal(host::terminal_holder::view);
    host::close(session.tty);
    session.in = session.out = host::file{};
}

// Whether the program runs inside tmux or GNU screen: they say so in the
// environment, or name the terminal they emulate after themselves.
bool inside_multiplexer() {
    for (const char* name : {"TMUX", "STY"})
        if (const char* v = std::getenv(name); v != nullptr && *v != '\0') return true;
    const char* term = std::getenv("TERM");
    const std::string_view t = term != nullptr ? term : "";
    return t.starts_with("screen") || t.starts_with("tmux");
}

// Sends the queries (when choosing, each protocol's own and each one's
// limits; else the limits of the protocol given; the text area's size in
// pixels when it is needed, the device attributes last) and collects the
// answers until the device attributes arrive or the time is up, so that a
// silent terminal costs at most that long.
terminal_answers ask_terminal(const terminal_protocol* given, bool size_query) {
    std::string query;
    if (given == nullptr) {
        const bool multiplexed = inside_multiplexer();
        for (const terminal_protocol& p : terminal_protocols) {
            if (!(multiplexed && p.multiplexers_misread_query)) query += p.query;
            query += p.limits_query;
        }
    } else {
        query += given->limits_query;
    }
    if (size_query) query += text_area_pixels_query;
    query += device_attributes_query;
    write_all(session.out, query);

    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(150);
    std::string answers;
    terminal_answers a;
    while (!a.attributes && answers.size() < 4096) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) break;
        const host::input_wait w = host::wait_for_input(session.in, static_cast<int>(left));
        if (w == host::input_wait::interrupted) continue;
        if (w != host::input_wait::ready) break;
        char buf[256];
        const long n = host::read(session.in, buf, sizeof buf);
        if (n <= 0) break;
        answers.append(buf, static_cast<size_t>(n));
        a = parse_terminal_answers(answers);
    }
    return a;
}

terminal_size current_terminal_size() { return host::size_of_terminal(session.out); }

// The size of a character cell in pixels: from the window size where the
// terminal reports it, else from its answer, else a common 8 by 16.
size2 cell_size(const terminal_size& s) {
    size2 cell{s.pixel_width > 0 ? s.pixel_width / s.columns : session.cell_width,
               s.pixel_height > 0 ? s.pixel_height / s.rows : session.cell_height};
    if (cell.width <= 0 || cell.height <= 0) cell = {8, 16};
    // No real cell is larger; this keeps a terminal's odd answer from
    // growing the picture past what is sensible.
    return {std::min(cell.width, 1024), std::min(cell.height, 1024)};
}

// The largest pictures drawn, four times the screen and more: a terminal
// that reports a huge size gets a picture of this size, not one that
// exhausts the memory.
constexpr int max_character_picture_width = 1280, max_character_picture_height = 800;
constexpr int max_image_width = 4096, max_image_height = 4096;

// Where a picture goes and how large it is: in picture pixels, its top left
// character cell counted from 0.
struct picture_layout {
    size2 size;
    int left, top;
};

// A picture of characters, each cell standing for cell pixels: a picture
// pixel is an across-th of a cell wide and a down-th of it tall. Cells are
// taken as twice as tall as wide when the terminal does not say.
picture_layout character_layout(const screen_image& screen, const terminal_size& s,
                                cell_pixels cell) {
    const size2 shape = s.pixel_width > 0 && s.pixel_height > 0 ? cell_size(s) : size2{1, 2};
    const size2 fit =
        fit_to_grid(screen, std::min(s.columns * cell.across, max_character_picture_width),
                    std::min(s.rows * cell.down, max_character_picture_height),
                    shape.width * cell.down, shape.height * cell.across);
    const int used_columns = (fit.width + cell.across - 1) / cell.across;
    const int used_rows = (fit.height + cell.down - 1) / cell.down;
    return {fit, (s.columns - used_columns) / 2, (s.rows - used_rows) / 2};
}

// An image in the terminal's pixels, no larger than the terminal shows at
// all. Images keep the last row free, so that the picture never scrolls.
picture_layout image_layout(const screen_image& screen, const terminal_size& s) {
    const size2 cell = cell_size(s);
    const int rows = std::max(1, s.rows - 1);
    size2 largest{max_image_width, max_image_height};
    if (session.protocol->largest != nullptr) {
        const size2 limit =
            session.protocol->largest(answer_about(*session.protocol, session.answers));
        largest = {std::clamp(limit.width, 1, max_image_width),
                   std::clamp(limit.height, 1, max_image_height)};
    }
    const size2 fit = fit_to_grid(screen, std::min(s.columns * cell.width, largest.width),
                                  std::min(rows * cell.height, largest.height), 1, 1);
    const int used_columns = (fit.width + cell.width - 1) / cell.width;
    const int used_rows = (fit.height + cell.height - 1) / cell.height;
    return {fit, std::max(0, (s.columns - used_columns) / 2), std::max(0, (rows - used_rows) / 2)};
}

// The screen cleared and the picture drawn centred on it with the session's
// protocol. An image goes where the cursor is put; characters are placed by
// their encoder. The cursor ends at the top left, as full-screen programs
// leave it: a terminal whose window shrinks keeps the line it is on in
// view, and would push the lines above it out.
std::string picture_text(const screen_image& screen, const terminal_size& s) {
    const terminal_protocol& protocol = *session.protocol;
    const bool image = protocol.kind == picture_kind::image;
    const picture_layout at =
        image ? image_layout(screen, s) : character_layout(screen, s, protocol.cell);
    std::vector<uint8_t> pixels;
    if (image) pixels = resample_max(screen, at.size.width, at.size.height);
    std::string out = "\x1b[0m\x1b[H\x1b[2J";
    if (image) append_cursor_position(out, at.top + 1, at.left + 1);
    out += protocol.encode({screen,
                            {pixels, at.size.width, at.size.height},
                            session.truecolor,
                            at.left,
                            at.top,
                            s.columns,
                            s.rows});
    out += "\x1b[H";
    return out;
}

// Opens the session with protocol, or with the one the terminal's answers
// name when protocol is nullptr.
bool open_terminal(const terminal_protocol* protocol) {
    if (session.active) restore_terminal();
    release_files();
    int error = 0;
    session.tty = host::open_controlling_terminal(host::access::read_write, error);
    session.out =
        host::is_terminal(host::standard_output()) ? host::standard_output() : session.tty;
    session.in = session.tty.is_open()                       ? session.tty
                 : host::is_terminal(host::standard_input()) ? host::standard_input()
                                                             : host::file{};
    if (!session.out.is_open() || !session.in.is_open()) {
        host::write_error("kurvo: there is no terminal to show the screen in\n");
        release_files();
        return false;
    }

    // The restorer is in place and armed before anything changes, so that a
    // signal at any moment finds the terminal restorable. The host empties
    // its list of restorers whenever it has run them, so each open
    // registers again (a second registration is ignored).
    session.restore_text = restore_normal;
    host::add_terminal_restorer(restore_terminal);
    session.suspended = 0;
    session.active = 1;
    host::set_terminal_suspenders(give_terminal_back, take_terminal_again);

    // Keys without Enter and without echo; Enter arrives as a carriage
    // return, as on the PC. Ctrl-C still interrupts (and the restorer puts
    // the terminal back); quitting is off, and Ctrl-Z is a key, as on the PC
    // (a stop sent from outside gives the terminal back first). A terminal
    // whose mode cannot be read is drawn on as it is.
    host::hold_terminal(host::terminal_holder::view, session.in, host::key_mode::raw_keys);
    write_all(session.out, take_screen);

    // An image is sized in pixels: a terminal that does not report its
    // size in pixels is asked for it. The answers hold for the session:
    // a resized terminal keeps its limits.
    const terminal_size s = current_terminal_size();
    const bool choosing = protocol == nullptr;
    const bool need_cells =
        (choosing || protocol->kind == picture_kind::image) && s.pixel_width <= 0;
    session.cell_width = session.cell_height = 0;
    session.answers = terminal_answers{};
    if (choosing || need_cells || !protocol->limits_query.empty()) {
        session.answers = ask_terminal(protocol, need_cells);
        const terminal_answers& a = session.answers;
        if (a.pixel_width > 0 && a.pixel_height > 0) {
            session.cell_width = a.pixel_width / s.columns;
            session.cell_height = a.pixel_height / s.rows;
        }
        if (choosing) protocol = &protocol_answered(a);
    }
    const char* term = std::getenv("TERM");
    session.protocol = &protocol_shown_by(*protocol, term != nullptr ? term : "");
    protocol = session.protocol;
    session.restore_text = protocol->restore;
    const char* colorterm = std::getenv("COLORTERM");
    session.truecolor = colorterm != nullptr && (std::strstr(colorterm, "truecolor") != nullptr ||
                                                 std::strstr(colorterm, "24bit") != nullptr);
    return true;
}

int await_terminal_key(const screen_image& screen) {
    if (!session.active && !session.suspended) return -1;
    terminal_size shown = current_terminal_size();
    if (session.active) write_all(session.out, picture_text(screen, shown));
    for (;;) {
        // Wake now and then to redraw when the terminal has been resized,
        // and at once when it has been taken again after a stop; nothing is
        // drawn while it is given back.
        const host::input_wait w = host::wait_for_input(session.in, 200);
        if (w == host::input_wait::failed) return -1;
        if (w == host::input_wait::timed_out || w == host::input_wait::interrupted) {
            if (session.suspended) take_terminal_again();
            const terminal_size now = current_terminal_size();
            if (session.active && (session.redraw || !(now == shown))) {
                session.redraw = 0;
                shown = now;
                write_all(session.out, picture_text(screen, shown));
            }
            continue;
        }
        if (w == host::input_wait::hung_up) return -1;
        char buf[64];
        const long n = host::read(session.in, buf, sizeof buf);
        if (n == host::read_interrupted) continue;
        if (n <= 0) return -1;
        // A query's late answer is no key.
        std::string_view got(buf, static_cast<size_t>(n));
        for (size_t skip; (skip = terminal_answer_length(got)) > 0;) got.remove_prefix(skip);
        if (got.empty()) continue;
        // The first byte is the key; the rest of an escape sequence goes.
        return static_cast<unsigned char>(got[0]);
    }
}

void close_terminal() {
    host::set_terminal_suspenders(nullptr, nullptr);
    restore_terminal();
    session.suspended = 0;
    release_files();
}

bool open_best(int16_t) { return open_terminal(nullptr); }

// One view for each row of the table, named as the row.
template <size_t row>
bool open_row(int16_t) {
    return open_terminal(&terminal_protocols[row]);
}

template <size_t... rows>
constexpr std::array<platform::view, sizeof...(rows)> make_protocol_views(
    std::index_sequence<rows...>) {
    return {
        {{terminal_protocols[rows].name, open_row<rows>, await_terminal_key, close_terminal}...}};
}

constexpr auto protocol_views =
    make_protocol_views(std::make_index_sequence<terminal_protocols.size()>());
constexpr platform::view best_view{"terminal", open_best, await_terminal_key, close_terminal};

}  // namespace

const platform::view* terminal_view(const terminal_protocol& protocol) {
    return &protocol_views[static_cast<size_t>(&protocol - terminal_protocols.data())];
}

const platform::view* best_terminal_view() { return &best_view; }

void reset_terminal_session() {
    close_terminal();
    session = terminal_session{};
}

}  // namespace views
