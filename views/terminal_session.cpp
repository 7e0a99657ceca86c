// The terminal session: one terminal view's hold on the terminal, from the
// start of graphics mode to its end.
#include "views/terminal_session.h"

#include <algorithm>
#include <array>
#include <cstdint>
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
#include "platform/view.h"
#include "views/fitting.h"
#include "views/passthrough.h"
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
    host::signal_flag active = 0;
    // Given back while the program is stopped; to be drawn again once taken.
    host::signal_flag suspended = 0;
    host::signal_flag redraw = 0;
    // A picture is being written: a signal may find a string open in it.
    host::signal_flag drawing = 0;
    // Inside GNU screen, which may keep no alternate screen and then keeps
    // every cleared screen in its history: rows are overwritten in place,
    // the screen never cleared, rows_shown of them blanked at the end.
    host::signal_flag in_place = 0;
    host::signal_flag rows_shown = 0;
    // What removes the pictures of the protocol (terminal_protocol::erase),
    // passed through where the pictures are; erase_text holds it then.
    const char* erase = "";
    char erase_text[96] = {};
    const terminal_protocol* protocol = &terminal_protocols.back();
    // The text view that an automatic choice draws with in place of an
    // image that would show the screen smaller than its device pixels.
    const terminal_protocol* text = &terminal_protocols.back();
    bool automatic = false;
    multiplexer around = multiplexer::none;
    bool passing_through = false;  // pictures wrapped for the multiplexer's passthrough
    terminal_answers answers;      // to the queries sent when the session opened
    bool truecolor = true;
    std::string note;  // for standard error once the terminal is put back
    // The last screen shown, left on the terminal when graphics mode ends.
    platform::screen_image last;
    bool shown = false;
};

terminal_session session;

// Taking the terminal: the other screen, cleared, the cursor hidden.
constexpr char take_screen[] = "\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J";

// The rows blanked from the top left, each with erase_row_and_go_down: no
// screen is cleared. Safe in a signal handler.
constexpr std::string_view row_eraser = erase_row_and_go_down;
constexpr auto rows_eraser = [] {
    std::array<char, 32 * row_eraser.size()> text{};
    for (size_t i = 0; i < text.size(); ++i) text[i] = row_eraser[i % row_eraser.size()];
    return text;
}();

void blank_rows_in_place(int rows) {
    (void)write_all(session.out, "\x1b[0m\x1b[H");
    for (int done = 0; done < rows; done += 32)
        (void)write_all(session.out, rows_eraser.data(),
                        static_cast<size_t>(std::min(32, rows - done)) * row_eraser.size());
}

// Writes to the terminal do not check for errors: a terminal that went
// away has nothing more to show.
void restore_terminal() {
    if (!session.active) return;
    session.active = 0;
    if (session.drawing) (void)write_all(session.out, string_terminator);
    (void)write_all(session.out, session.erase, std::strlen(session.erase));
    if (session.in_place) {
        blank_rows_in_place(session.rows_shown);
        (void)write_all(session.out, restore_in_place);
    } else {
        (void)write_all(session.out, restore_normal);
    }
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

using clock_type = std::chrono::steady_clock;

// Sends query and adds what comes back to answers until done(answers) or the
// deadline, so that a silent terminal costs at most that long.
void collect_answers(std::string_view query, clock_type::time_point deadline,
                     bool (*done)(std::string_view answers), std::string& answers) {
    write_all(session.out, query);
    while (!done(answers) && answers.size() < 8192) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now())
                .count();
        if (left <= 0) break;
        const host::input_wait w = host::wait_for_input(session.in, static_cast<int>(left));
        if (w == host::input_wait::interrupted) continue;
        if (w != host::input_wait::ready) break;
        char buf[256];
        const long n = host::read_terminal(session.in, buf, sizeof buf);
        if (n <= 0) break;
        answers.append(buf, static_cast<size_t>(n));
    }
}

bool attributes_arrived(std::string_view answers) {
    return parse_terminal_answers(answers).attributes;
}

// Inside a multiplexer: its own attributes come at once, the terminal's
// from outside after them.
bool outer_attributes_arrived(std::string_view answers) {
    const terminal_answers own = parse_terminal_answers(answers);
    return own.attributes && parse_terminal_answers(answers.substr(own.attributes_end)).attributes;
}

// How long a terminal may take to answer at all, and how long the terminal
// outside a multiplexer may take after the multiplexer's own answer (tmux
// drops what it is to pass on when allow-passthrough is off, and nothing
// more comes). A terminal on this machine answers through tmux within a few
// milliseconds; the wait is what looking for the pictures of the terminal
// outside costs a run inside tmux without passthrough.
constexpr auto answer_time = std::chrono::milliseconds(150);
constexpr auto passed_answer_time = std::chrono::milliseconds(40);

// Bytes for the terminal outside the multiplexer the session runs in.
std::string outward(std::string_view bytes) { return passed_through(session.around, bytes); }

// tmux drops what passes through while the pane waits to be redrawn, as it
// does after the alternate screen is taken or the pane resized, and redraws
// it before it reads more from the program: its own answer to the device
// attributes says that what was sent before has been read.
bool multiplexer_settles() { return session.around == multiplexer::tmux; }

// Asks the terminal, in two rounds, each ended by the device attributes,
// which every terminal answers. First what it shows: when choosing, each
// protocol's own query, else the protocol given's; the cell's size in pixels
// when it is needed. Then, only of a protocol the first answers say it
// shows, what limits its pictures: a terminal is sent nothing that its
// answers do not show it understands. Inside a multiplexer every query goes
// to the terminal outside through its passthrough (none would reach it
// otherwise, and tmux would take a kitty query for the pane's title, GNU
// screen for its status line), the multiplexer's own attributes asked last
// to mark the end of what it passed on, and only the answers after its own
// count.
terminal_answers ask_terminal(const terminal_protocol* given, bool size_query) {
    const bool inside = session.around != multiplexer::none;
    std::string query;
    for (const terminal_protocol& p : terminal_protocols)
        if (given == nullptr || &p == given) query += p.query;
    if (size_query) query += std::string(text_area_pixels_query) + std::string(cell_pixels_query);
    query += device_attributes_query;
    query = outward(query);
    const auto start = clock_type::now();
    std::string got;
    if (inside) {
        if (multiplexer_settles())
            collect_answers(device_attributes_query, start + answer_time, attributes_arrived, got);
        got.clear();
        query += device_attributes_query;
        collect_answers(query, start + answer_time, attributes_arrived, got);
        collect_answers({}, std::min(start + answer_time, clock_type::now() + passed_answer_time),
                        outer_attributes_arrived, got);
        const terminal_answers own = parse_terminal_answers(got);
        got = own.attributes ? got.substr(own.attributes_end) : std::string();
    } else {
        collect_answers(query, start + answer_time, attributes_arrived, got);
    }
    const terminal_answers first = parse_terminal_answers(got);
    if (!first.attributes) return first;

    std::string limits;
    for (const terminal_protocol& p : terminal_protocols) {
        if (given != nullptr && &p != given) continue;
        if (!p.limits_query.empty() && p.answered(answer_about(p, first))) limits += p.limits_query;
    }
    if (limits.empty()) return first;
    limits += device_attributes_query;
    // The second round's answers are read with the first's, after them.
    std::string second;
    collect_answers(outward(limits), start + answer_time, attributes_arrived, second);
    terminal_answers both = parse_terminal_answers(got + second);
    both.attributes = true;
    return both;
}

terminal_size current_terminal_size() { return host::size_of_terminal(session.out); }

// tmux reports a pane's size in pixels from the terminal's cell; where the
// terminal reports none, it makes one up of 16 by 32 pixels.
bool made_up_by_tmux(const terminal_size& s) {
    return session.around == multiplexer::tmux && s.pixel_width == 16 * s.columns &&
           s.pixel_height == 32 * s.rows;
}

// The size of a character cell in pixels: from the window size where the
// terminal reports it, else from its answers (the cell's own size first),
// else a common 8 by 16. Inside a multiplexer the cell's size that the
// terminal outside answers comes first (the window size is the pane's, or
// the terminal's whole window), and its text area's size does not count
// (it is not the pane's).
size2 cell_size(const terminal_size& s) {
    const terminal_answers& a = session.answers;
    const bool inside = session.around != multiplexer::none;
    const bool window_pixels = s.pixel_width > 0 && s.pixel_height > 0 && !made_up_by_tmux(s);
    const bool cell_answered = a.cell_width > 0 && a.cell_height > 0;
    size2 cell{0, 0};
    if (inside && cell_answered)
        cell = {a.cell_width, a.cell_height};
    else if (window_pixels)
        cell = {s.pixel_width / s.columns, s.pixel_height / s.rows};
    else if (cell_answered)
        cell = {a.cell_width, a.cell_height};
    else if (a.pixel_width > 0 && a.pixel_height > 0 && !inside)
        cell = {a.pixel_width / s.columns, a.pixel_height / s.rows};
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

// A picture of characters, each cell standing for cell pixels, in rows of
// the terminal: a picture pixel is an across-th of a cell wide and a
// down-th of it tall. Cells are taken as twice as tall as wide when the
// terminal does not say.
picture_layout character_layout(const screen_image& screen, const terminal_size& s, int rows,
                                cell_pixels cell) {
    const size2 shape = (s.pixel_width > 0 && s.pixel_height > 0) || session.answers.cell_width > 0
                            ? cell_size(s)
                            : size2{1, 2};
    const size2 fit =
        fit_to_grid(screen, std::min(s.columns * cell.across, max_character_picture_width),
                    std::min(rows * cell.down, max_character_picture_height),
                    shape.width * cell.down, shape.height * cell.across);
    const int used_columns = (fit.width + cell.across - 1) / cell.across;
    const int used_rows = (fit.height + cell.down - 1) / cell.down;
    return {fit, (s.columns - used_columns) / 2, (rows - used_rows) / 2};
}

// An image in the terminal's pixels in rows of the terminal, no larger than
// the terminal shows at all.
picture_layout image_layout(const screen_image& screen, const terminal_size& s, int rows) {
    const size2 cell = cell_size(s);
    size2 largest{max_image_width, max_image_height};
    if (session.protocol->largest != nullptr) {
        const size2 limit =
            session.protocol->largest(answer_about(*session.protocol, session.answers));
        if (limit.width > 0 && limit.height > 0)
            largest = {std::min(limit.width, max_image_width),
                       std::min(limit.height, max_image_height)};
    }
    const size2 fit = fit_to_grid(screen, std::min(s.columns * cell.width, largest.width),
                                  std::min(rows * cell.height, largest.height), 1, 1);
    const int used_columns = (fit.width + cell.width - 1) / cell.width;
    const int used_rows = (fit.height + cell.height - 1) / cell.height;
    return {fit, std::max(0, (s.columns - used_columns) / 2), std::max(0, (rows - used_rows) / 2)};
}

// The protocol that draws the screen in rows of the terminal: the
// session's, except that an image the automatic choice took gives way to
// the text view when it would show the screen smaller than its device
// pixels (a glyph would lose columns; the text view's numbers are
// characters).
const terminal_protocol& drawing_protocol(const screen_image& screen, const terminal_size& s,
                                          int rows) {
    const terminal_protocol& p = *session.protocol;
    if (!session.automatic || p.kind != picture_kind::image) return p;
    const size2 fit = image_layout(screen, s, rows).size;
    return fit.width < screen.width || fit.height < screen.height ? *session.text : p;
}

// The picture of the screen in rows of the terminal with the protocol: an
// image placed at its cell (in_lines: at the cursor's line), characters
// placed by their encoder.
std::string encoded_picture(const terminal_protocol& protocol, const screen_image& screen,
                            const terminal_size& s, int rows, bool in_lines) {
    const bool image = protocol.kind == picture_kind::image;
    const picture_layout at =
        image ? image_layout(screen, s, rows) : character_layout(screen, s, rows, protocol.cell);
    std::vector<uint8_t> pixels;
    if (image) pixels = resample_max(screen, at.size.width, at.size.height);
    std::string out;
    if (image && !in_lines) append_cursor_position(out, at.top + 1, at.left + 1);
    std::string picture = protocol.encode({screen,
                                           {pixels, at.size.width, at.size.height},
                                           session.truecolor,
                                           at.left,
                                           in_lines ? 0 : at.top,
                                           s.columns,
                                           rows,
                                           in_lines});
    if (image && session.passing_through) picture = outward(picture);
    if (image && in_lines) {
        // Room for the image's rows made below the line first (the text
        // scrolls up if it must), the image drawn at its column, and the
        // cursor put on the line after it, whatever the terminal does with
        // the cursor after an image.
        const int used_rows =
            std::max(1, (at.size.height + cell_size(s).height - 1) / cell_size(s).height);
        out.append(static_cast<size_t>(used_rows), '\n');
        out += "\r\x1b[";
        append_number(out, used_rows);
        out += "A\x1b[";
        append_number(out, at.left + 1);
        out +=
            "G\x1b"
            "7";
        out += picture;
        out +=
            "\x1b"
            "8\x1b[";
        append_number(out, used_rows);
        out += "B\r";
        return out;
    }
    out += picture;
    return out;
}

// The screen cleared and the picture drawn centred on it. Images keep the
// last row free, so that the picture never scrolls. The cursor ends at the
// top left, as full-screen programs leave it: a terminal whose window
// shrinks keeps the line it is on in view, and would push the lines above
// it out. Inside GNU screen the rows are blanked one by one instead of the
// screen cleared.
std::string picture_text(const screen_image& screen, const terminal_size& s) {
    const bool image = session.protocol->kind == picture_kind::image;
    const int rows = image ? std::max(1, s.rows - 1) : s.rows;
    const terminal_protocol& protocol = drawing_protocol(screen, s, rows);
    std::string out = "\x1b[0m";
    if (&protocol != session.protocol) out += session.erase;
    if (session.in_place) {
        out += "\x1b[H";
        for (int r = 0; r < s.rows; ++r) out += erase_row_and_go_down;
    } else {
        out += "\x1b[H\x1b[2J";
    }
    out += encoded_picture(protocol, screen, s,
                           protocol.kind == picture_kind::image ? rows : s.rows, false);
    out += "\x1b[H";
    return out;
}

void draw(const screen_image& screen, const terminal_size& s) {
    const std::string text = picture_text(screen, s);
    if (s.rows > session.rows_shown) session.rows_shown = s.rows;
    session.drawing = 1;
    write_all(session.out, text);
    session.drawing = 0;
}

// The texts of the notes about a protocol asked for that the terminal shows
// no sign of.
constexpr char no_sign_note[] =
    "KURVO_DISPLAY=%s: the terminal gave no sign that it shows %s pictures";
constexpr char no_passthrough_hint[] =
    " (inside tmux they reach the terminal only with allow-passthrough on)";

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
    session.erase = "";
    session.drawing = 0;
    session.around = multiplexer_around();
    session.in_place = session.around == multiplexer::gnu_screen;
    session.rows_shown = 0;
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
    // size in pixels is asked for it (inside a multiplexer always: the
    // pane's size need not be the terminal's). The answers hold for the
    // session: a resized terminal keeps its limits.
    const terminal_size s = current_terminal_size();
    const bool choosing = protocol == nullptr;
    const bool inside = session.around != multiplexer::none;
    const bool images = choosing || protocol->kind == picture_kind::image;
    const bool need_cells = images && (s.pixel_width <= 0 || inside);
    session.answers = terminal_answers{};
    if (images) session.answers = ask_terminal(protocol, need_cells);
    const terminal_answers& a = session.answers;
    const char* term_value = std::getenv("TERM");
    const std::string_view term = term_value != nullptr ? term_value : "";
    session.text = &protocol_shown_by(terminal_protocols.back(), term);
    for (const terminal_protocol& p : terminal_protocols)
        if (p.kind == picture_kind::characters) {
            session.text = &protocol_shown_by(p, term);
            break;
        }
    session.automatic = choosing;
    session.note.clear();
    if (choosing) {
        protocol = &protocol_answered(a);
    } else if (protocol->kind == picture_kind::image) {
        if (!protocol->answered(answer_about(*protocol, a))) {
            session.note = host::formatted(no_sign_note, protocol->name, protocol->name);
            if (session.around == multiplexer::tmux) session.note += no_passthrough_hint;
        }
    }
    session.protocol = &protocol_shown_by(*protocol, term);
    protocol = session.protocol;
    session.passing_through = inside && protocol->kind == picture_kind::image;
    if (*protocol->erase != '\0') {
        const std::string erase =
            session.passing_through ? outward(protocol->erase) : std::string(protocol->erase);
        const size_t n = std::min(erase.size(), sizeof session.erase_text - 1);
        std::memcpy(session.erase_text, erase.data(), n);
        session.erase_text[n] = '\0';
        session.erase = session.erase_text;
    }
    const char* colorterm = std::getenv("COLORTERM");
    session.truecolor = colorterm != nullptr && (std::strstr(colorterm, "truecolor") != nullptr ||
                                                 std::strstr(colorterm, "24bit") != nullptr);
    session.shown = false;
    return true;
}

int await_terminal_key(const screen_image& screen) {
    if (!session.active && !session.suspended) return -1;
    session.last = screen;
    session.shown = true;
    terminal_size shown = current_terminal_size();
    bool drawn = false;
    // A picture passed through tmux once the pane has been taken again or
    // resized waits for tmux's answer to the attributes
    // (multiplexer_settles), at most answer_time.
    bool settle_asked = false, settled = false;
    clock_type::time_point asked_at{};
    for (;;) {
        // Wake now and then to redraw when the terminal has been resized,
        // and at once when it has been taken again after a stop; nothing is
        // drawn while it is given back. Keys are read only in the
        // foreground (host::read_terminal): a read in the background would
        // stop the program (SIGTTIN) with the shell reading the same keys,
        // and after fg it would sit in the read with the picture not drawn
        // again. In the background the wait looks for the foreground
        // instead.
        if (session.suspended) take_terminal_again();
        const terminal_size now = current_terminal_size();
        const bool changed = session.redraw || !(now == shown);
        if (session.active && (!drawn || changed)) {
            const bool wait = changed && session.passing_through && multiplexer_settles() &&
                              !settled &&
                              !(settle_asked && clock_type::now() - asked_at >= answer_time);
            if (wait && !settle_asked) {
                write_all(session.out, device_attributes_query);
                settle_asked = true;
                asked_at = clock_type::now();
            }
            if (!wait) {
                session.redraw = 0;
                shown = now;
                drawn = true;
                settle_asked = settled = false;
                draw(screen, shown);
            }
        }
        if (session.suspended || !host::in_foreground(session.in)) {
            (void)host::wait_for_foreground(session.in, 200);
            continue;
        }
        const host::input_wait w = host::wait_for_input(session.in, 200);
        if (w == host::input_wait::failed) return -1;
        if (w == host::input_wait::timed_out || w == host::input_wait::interrupted) continue;
        if (w == host::input_wait::hung_up) return -1;
        if (session.suspended) continue;
        char buf[64];
        const long n = host::read_terminal(session.in, buf, sizeof buf);
        if (n == host::read_interrupted) continue;
        if (n == host::read_failed && !host::in_foreground(session.in)) continue;
        if (n <= 0) return -1;
        // A query's late answer is no key.
        std::string_view got(buf, static_cast<size_t>(n));
        for (size_t skip; (skip = terminal_answer_length(got)) > 0;) {
            if (settle_asked && parse_terminal_answers(got.substr(0, skip)).attributes)
                settled = true;
            got.remove_prefix(skip);
        }
        if (got.empty()) continue;
        // The first byte is the key; the rest of an escape sequence goes.
        return static_cast<unsigned char>(got[0]);
    }
}

// The last picture left under the text on the terminal's normal screen,
// where it scrolls with the text (KURVO_KEEP): only when the standard output
// is the terminal, so that what it shows is the run's own; as wide as the
// terminal and two rows less tall, so that the line above it and the prompt
// after it stay in view; inside a multiplexer no image (it keeps no
// picture it passed on in its history or its window), the text view there.
void keep_last_picture() {
    if (!session.shown || !platform::keep_terminal_picture() ||
        !(session.out == host::standard_output()))
        return;
    const terminal_size s = current_terminal_size();
    const int rows = std::max(1, s.rows - 2);
    const terminal_protocol& protocol = session.passing_through || session.in_place
                                            ? *session.text
                                            : drawing_protocol(session.last, s, rows);
    host::end_open_line();
    write_all(session.out, encoded_picture(protocol, session.last, s, rows, true));
}

void close_terminal() {
    host::set_terminal_suspenders(nullptr, nullptr);
    const bool was_active = session.active;
    restore_terminal();
    if (!session.note.empty()) host::write_note(session.note);
    session.note.clear();
    if (was_active) keep_last_picture();
    session.suspended = 0;
    session.shown = false;
    session.last = screen_image{};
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
