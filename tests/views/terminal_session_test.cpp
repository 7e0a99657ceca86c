// The terminal views in whole runs in a pseudo-terminal: queries answered,
// keys typed, the terminal resized, the pictures decoded back to pixels,
// and the terminal put back.
#include "views/terminal_session.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>

#include "platform/pc.h"
#include "tests/support/frame_picture.h"
#include "views/fitting.h"
#include "views/views.h"
#include "tests/views/test_support.h"
#include "tests/views/text_screens.h"

namespace {

using namespace platform;
using namespace views;
using namespace view_test;

// The program a terminal run executes: a line of text, graphics mode 4 or 6
// with the busy screen written into video memory by hand (and, for a plot's
// text, texts over it and a line over one of them), one key wait, text
// mode, and the key read printed.
int16_t run_mode = 4;
bool run_with_text = false;
bool run_line_open = false;  // the text before graphics ends in the middle of a line

// A title, numbers at the left and at the foot as a plot has them, and a
// label that a line crosses after it was written.
std::vector<text_at> plot_texts(int16_t mode) {
    const int columns = support::text_columns(mode);
    return {{0, columns / 2 - 6, "Squares of x"},
            {2, 1, "25"},
            {12, 1, "10"},
            {22, 2, "0"},
            {24, 4, "0"},
            {24, columns / 2, "2.5"},
            {24, columns - 4, "5.0"},
            {8, 10, "crossed"}};
}
// The label's cells that stay text, and a band four pixels tall through
// its third and fourth cells, far more than a curve's crossing.
const std::vector<text_at> crossed_parts = {{8, 10, "cr"}, {8, 14, "sed"}};
void cross_label(int16_t mode) {
    for (int y = 8 * 8 + 2; y < 8 * 8 + 6; ++y)
        for (int x = 12 * 8; x < 14 * 8; ++x) support::set_pixel(mode, x, y, 1);
}

void paint_plot(int16_t mode) {
    paint_busy_screen(mode);
    write_texts(plot_texts(mode));
    cross_label(mode);
}

void one_key_wait(int, char**) {
    console_printf(run_line_open ? "text before graphics" : "text before graphics\n");
    set_video_mode(run_mode);
    if (run_with_text)
        paint_plot(run_mode);
    else
        paint_busy_screen(run_mode);
    const int key = read_key_with_echo();
    set_video_mode(3);
    console_printf("key %d\n", key);
}

struct terminal_run {
    const char* display;    // KURVO_DISPLAY, nullptr for unset
    const char* colorterm;  // COLORTERM, nullptr for unset
    int16_t mode;
    bool with_text = false;
    // NAME=value entries set besides; the terminal is an xterm outside
    // tmux and GNU screen unless they say otherwise.
    std::vector<std::string> env = {};
    bool line_open = false;
};

std::function<int()> child_of(const terminal_run& run) {
    return [run] {
        auto set = [](const char* name, const char* value) {
            if (value != nullptr)
                ::setenv(name, value, 1);
            else
                ::unsetenv(name);
        };
        set("KURVO_DISPLAY", run.display);
        set("COLORTERM", run.colorterm);
        set("DISPLAY", nullptr);
        set("WAYLAND_DISPLAY", nullptr);
        set("KURVO_SNAPSHOT", nullptr);
        set("KURVO_TRANSCRIPT", nullptr);
        set("TERM", "xterm-256color");
        set("TMUX", nullptr);
        set("STY", nullptr);
        // The picture left on the normal screen has tests of its own.
        set("KURVO_KEEP", "off");
        for (const std::string& e : run.env) {
            const size_t eq = e.find('=');
            set(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str());
        }
        run_mode = run.mode;
        run_with_text = run.with_text;
        run_line_open = run.line_open;
        char name[] = "kurvo";
        char* argv[] = {name, nullptr};
        return run_program(1, argv, one_key_wait,
                           views::view_from_setting(std::getenv("KURVO_DISPLAY")));
    };
}

constexpr size_t npos = std::string::npos;

size_t count_of(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size()))
        ++n;
    return n;
}

// The last picture drawn: what follows the view's last clearing of the
// screen, up to the screen cleared as the terminal is put back.
std::string last_picture(const std::string& out) {
    const size_t at = out.rfind("\x1b[H\x1b[2J");
    if (at == std::string::npos) return {};
    const size_t end = out.find("\x1b[2J", at + 7);
    return out.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Whether the last picture has been written whole: the cursor goes home
// after it.
bool picture_drawn(const std::string& out) {
    const std::string p = last_picture(out);
    return p.size() > 12 && p.ends_with("\x1b[H");
}

bool sixel_done(const std::string& out) {
    const size_t start = out.rfind("\x1bP");
    return start != std::string::npos && out.find("\x1b\\", start) != std::string::npos;
}

bool kitty_done(const std::string& out) {
    const auto commands = kitty_commands(last_picture(out));
    return !commands.empty() && commands.back().keys.find("m=0") != std::string::npos;
}

// Types keys once the picture is complete; answers the terminal queries
// with answer (once), if given.
pty_responder typist(std::function<bool(const std::string&)> picture_done, std::string keys,
                     std::string answer = "") {
    auto answered = std::make_shared<bool>(false);
    auto typed = std::make_shared<bool>(false);
    return [=](const std::string& out) -> pty_action {
        if (!answer.empty() && !*answered && out.find("\x1b[c") != std::string::npos) {
            *answered = true;
            return answer;
        }
        if (!*typed && picture_done(out)) {
            *typed = true;
            return keys;
        }
        return {};
    };
}

std::function<bool(const std::string&)> half_blocks_done(size_t cells) {
    return [cells](const std::string& out) {
        return picture_drawn(out) && count_of(last_picture(out), "\xe2\x96\x80") >= cells;
    };
}

void expect_terminal_put_back(const pty_result& r, pty_size size = {80, 24, 0, 0}) {
    ASSERT_FALSE(r.timed_out) << ::testing::PrintToString(r.output.substr(0, 300));
    const size_t alternate = r.output.find("\x1b[?1049h");
    const size_t normal = r.output.rfind("\x1b[?1049l");
    ASSERT_NE(alternate, std::string::npos);
    ASSERT_NE(normal, std::string::npos);
    EXPECT_LT(alternate, normal);
    // The text from before graphics mode is on the normal screen.
    EXPECT_LT(r.output.find("text before graphics\r\n"), alternate);
    EXPECT_NE(r.output.find("\x1b[?25l"), std::string::npos);             // hidden while shown
    EXPECT_NE(r.output.find("\x1b[?25h", alternate), std::string::npos);  // shown again
    ASSERT_TRUE(r.modes_read);
    EXPECT_EQ(r.after.c_lflag & (ICANON | ECHO | ISIG | IEXTEN),
              r.before.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
    EXPECT_EQ(r.after.c_iflag & (ICRNL | IXON), r.before.c_iflag & (ICRNL | IXON));
    EXPECT_EQ(r.after.c_cc[VSUSP], r.before.c_cc[VSUSP]);
    EXPECT_EQ(r.after.c_cc[VQUIT], r.before.c_cc[VQUIT]);
    // The screen is cleared before the normal screen returns (inside GNU
    // screen row by row): a terminal that has no alternate screen (as this
    // small one) keeps no picture.
    const size_t picture = r.output.rfind("\x1b[H\x1b[2J");
    ASSERT_NE(picture, std::string::npos);
    size_t cleared = r.output.find("\x1b[0m\x1b[2J", picture + 7);
    if (cleared == std::string::npos) cleared = r.output.rfind("\x1b[0m\x1b[H\x1b[2K\x1b[B");
    ASSERT_NE(cleared, std::string::npos);
    EXPECT_LT(cleared, normal);
    const terminal_screen t = run_terminal(r.output.substr(alternate), size.columns, size.rows);
    for (const terminal_cell& cell : t.cells)
        ASSERT_TRUE(cell.text.size() == 1 && cell.bg == -1) << "picture left: " << cell.text;
}

// 80 by 24 cells of 10 by 20 pixels: a picture keeps the last row free,
// 800 x 460 pixels, and at 16:10 is 736 x 460, 74 columns centred.
constexpr pty_size pixel_terminal{80, 24, 800, 480};

TEST(terminal_run, sixel_picture_then_the_key_without_enter) {
    const pty_result r =
        run_in_terminal(child_of({"sixel", nullptr, 4}), pixel_terminal, typist(sixel_done, "x"));
    expect_terminal_put_back(r);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("key 120\r\n", r.output.rfind("\x1b[?1049l")), std::string::npos);
    const std::string picture = last_picture(r.output);
    EXPECT_NE(picture.find("\x1b[1;4H\x1bP"), std::string::npos) << "placed at row 1, column 4";
    const sixel_image img = decode_sixel(picture);
    ASSERT_TRUE(img.complete);
    ASSERT_EQ(img.width, 736);
    ASSERT_EQ(img.height, 460);
    const auto want = enlarged_reference(busy_screen(320), 736, 460);
    int wrong = 0;
    for (size_t i = 0; i < want.size(); ++i) wrong += img.pixel[i] != want[i] || img.paints[i] != 1;
    EXPECT_EQ(wrong, 0);
}

TEST(terminal_run, a_huge_terminal_gets_a_picture_of_bounded_size) {
    // 200 x 100 cells said to be 65535 pixels square, that take sixel
    // images as large: the picture stops at 4096 pixels across, 2560 down.
    const pty_result r =
        run_in_terminal(child_of({"sixel", nullptr, 4}), pty_size{200, 100, 65535, 65535},
                        typist(sixel_done, "x", "\x1b[?2;0;65535;65535S\x1b[?62;4c"));
    expect_terminal_put_back(r);
    EXPECT_EQ(r.status, 0);
    const sixel_image img = decode_sixel(last_picture(r.output));
    ASSERT_TRUE(img.complete);
    EXPECT_EQ(img.width, 4096);
    EXPECT_EQ(img.height, 2560);
}

TEST(terminal_run, kitty_picture_of_640_mode_with_tall_pixels) {
    const pty_result r =
        run_in_terminal(child_of({"kitty", nullptr, 6}), pixel_terminal, typist(kitty_done, "x"));
    expect_terminal_put_back(r);
    EXPECT_EQ(r.status, 0);
    // The images go before the normal screen returns.
    EXPECT_NE(r.output.find("\x1b_Ga=d,d=A,q=2\x1b\\", r.output.rfind("m=0")), std::string::npos);
    const png_picture png = decode_kitty(last_picture(r.output));
    ASSERT_TRUE(png.ok);
    ASSERT_EQ(png.width, 736);
    ASSERT_EQ(png.height, 460);
    EXPECT_EQ(png.index, enlarged_reference(busy_screen(640), 736, 460));
}

TEST(terminal_run, half_blocks_picture_fits_the_cells_and_keeps_the_frame) {
    // Half blocks of 10 by 20 cells are square: 80 x 48 of them hold
    // 76 x 48 at 16:10, two columns in.
    for (const pty_size size : {pixel_terminal, pty_size{80, 24, 0, 0}}) {
        const pty_result r = run_in_terminal(child_of({"halfblocks", "truecolor", 4}), size,
                                             typist(half_blocks_done(76 * 24), "x"));
        expect_terminal_put_back(r);
        EXPECT_EQ(r.status, 0);
        const terminal_screen t = run_terminal(last_picture(r.output), 80, 24);
        const rgb white = four_colors[3];
        for (int x = 0; x < 76; ++x) {
            EXPECT_EQ(t.at(2 + x, 0).fg, packed(white)) << "top edge at " << x;
            EXPECT_EQ(t.at(2 + x, 23).bg, packed(white)) << "bottom edge at " << x;
        }
        for (int row = 0; row < 24; ++row) {
            EXPECT_EQ(t.at(2, row).fg, packed(white)) << "left edge at " << row;
            EXPECT_EQ(t.at(77, row).bg, packed(white)) << "right edge at " << row;
            EXPECT_EQ(t.at(1, row).text, " ");
            EXPECT_EQ(t.at(78, row).text, " ");
        }
        // Every cell is the shrunk screen.
        const auto want = shrunk_reference(busy_screen(320), 76, 48);
        int wrong = 0;
        for (int row = 0; row < 24; ++row)
            for (int x = 0; x < 76; ++x) {
                wrong += t.at(2 + x, row).fg !=
                         packed(four_colors[want[static_cast<size_t>(2 * row) * 76 + x]]);
                wrong += t.at(2 + x, row).bg !=
                         packed(four_colors[want[static_cast<size_t>(2 * row + 1) * 76 + x]]);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(terminal_run, automatic_choice_follows_the_terminals_answers) {
    struct answer_run {
        const char* name;
        std::string answer;  // to the queries; empty: a silent terminal
        std::function<bool(const std::string&)> done;
        const char* picture_mark;
    };
    const answer_run runs[] = {
        {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c", kitty_done, "\x1b_Ga=T"},
        {"sixel", "\x1b[?62;4;22c", sixel_done, "\x1bP"},
        // The text view, in Braille: the stripes are whole cells of dots.
        {"neither", "\x1b[?1;2c", picture_drawn, "\xe2\xa3\xbf"},
        {"silent", "", picture_drawn, "\xe2\xa3\xbf"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        const pty_result r = run_in_terminal(child_of({nullptr, nullptr, 4}), pixel_terminal,
                                             typist(run.done, "q", run.answer));
        expect_terminal_put_back(r);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(last_picture(r.output).find(run.picture_mark), std::string::npos);
        EXPECT_NE(r.output.find("key 113\r\n"), std::string::npos);
    }
}

TEST(terminal_run, keys_arrive_as_the_pc_reads_them) {
    // Enter is a carriage return; a late answer from the terminal is no key.
    struct key_case {
        std::string typed;
        const char* printed;
    };
    const key_case cases[] = {
        {"\r", "key 13\r\n"},
        {"\x1b[?62;4c", "key 107\r\n"},  // then 'k' below
        {"\x1b", "key 27\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.typed));
        auto state = std::make_shared<int>(0);
        auto done = picture_drawn;
        const pty_result r = run_in_terminal(child_of({"blocks", nullptr, 4}), pixel_terminal,
                                             [&, state](const std::string& out) -> pty_action {
                                                 if (*state == 0 && done(out)) {
                                                     *state = 1;
                                                     return c.typed;
                                                 }
                                                 if (*state == 1 && c.typed.size() > 1) {
                                                     *state = 2;
                                                     return std::string("k");
                                                 }
                                                 return {};
                                             });
        expect_terminal_put_back(r);
        EXPECT_NE(r.output.find(c.printed), std::string::npos);
    }
}

TEST(terminal_run, ctrl_c_puts_the_terminal_back) {
    const pty_result r = run_in_terminal(child_of({"blocks", nullptr, 4}), pixel_terminal,
                                         typist(picture_drawn, "\x03"));
    expect_terminal_put_back(r);
    EXPECT_EQ(r.status, 128 + SIGINT);
    EXPECT_EQ(r.output.find("key "), std::string::npos);
}

TEST(terminal_run, reset_for_test_puts_the_terminal_back_once) {
    // A session left open (no close, no end of the program) is ended by the
    // reset; a second reset finds nothing to put back.
    const pty_result r = run_in_terminal(
        [] {
            if (!terminal_view(terminal_protocols.back())->open(4)) return 1;
            views::testing::reset();
            views::testing::reset();
            return 0;
        },
        pixel_terminal, [](const std::string&) { return pty_action{}; });
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    const size_t alternate = r.output.find("\x1b[?1049h");
    ASSERT_NE(alternate, std::string::npos);
    EXPECT_EQ(r.output.find("\x1b[?1049l"), r.output.rfind("\x1b[?1049l"));
    EXPECT_NE(r.output.find("\x1b[?25h\x1b[?1049l", alternate), std::string::npos);
    ASSERT_TRUE(r.modes_read);
    EXPECT_EQ(r.after.c_lflag & (ICANON | ECHO | IEXTEN),
              r.before.c_lflag & (ICANON | ECHO | IEXTEN));
    EXPECT_EQ(r.after.c_cc[VSUSP], r.before.c_cc[VSUSP]);
}

TEST(terminal_run, resizing_redraws_to_the_new_size) {
    // From 80x24 to 100x30 while the key is awaited: the picture is drawn
    // again, 100 x 60 half blocks holding 96 x 60, two columns in.
    auto state = std::make_shared<int>(0);
    const pty_result r =
        run_in_terminal(child_of({"halfblocks", nullptr, 4}), pty_size{80, 24, 0, 0},
                        [state](const std::string& out) {
                            pty_action a;
                            if (*state == 0 && half_blocks_done(76 * 24)(out)) {
                                *state = 1;
                                a.resize = {100, 30, 0, 0};
                            } else if (*state == 1 && half_blocks_done(96 * 30)(out)) {
                                *state = 2;
                                a.keys = "x";
                            }
                            return a;
                        });
    expect_terminal_put_back(r, {100, 30, 0, 0});
    EXPECT_EQ(*state, 2);
    const terminal_screen t = run_terminal(last_picture(r.output), 100, 30);
    for (int row = 0; row < 30; ++row) {
        EXPECT_EQ(t.at(1, row).text, " ") << row;
        EXPECT_EQ(t.at(2, row).fg, packed(four_colors[3])) << row;
        EXPECT_EQ(t.at(97, row).bg, packed(four_colors[3])) << row;
        EXPECT_EQ(t.at(98, row).text, " ") << row;
    }
}

// ------------------------------------------------------------ text view

TEST(terminal_run, the_text_view_shows_the_text_as_text_and_the_picture_in_dots) {
    // A plot's title and numbers over the busy screen, in terminals of
    // 80 x 24 and 160 x 50 (with and without their size in pixels): the
    // texts read back as characters on their rows, every other lit pixel
    // in a lit Braille dot.
    constexpr pty_size sizes[] = {
        {80, 24, 0, 0}, {80, 24, 800, 480}, {160, 50, 0, 0}, {160, 50, 1280, 800}};
    for (const int16_t mode : {int16_t{4}, int16_t{6}})
        for (const pty_size size : sizes) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " in " + std::to_string(size.columns) +
                         "x" + std::to_string(size.rows) + " of " +
                         std::to_string(size.pixel_width));
            const pty_result r = run_in_terminal(child_of({"blocks", "truecolor", mode, true}),
                                                 size, typist(picture_drawn, "x"));
            expect_terminal_put_back(r, size);
            EXPECT_EQ(r.status, 0);
            const screen_image s = drawn_screen(mode, {}, [mode] { paint_plot(mode); });
            const text_view_layout at = layout_in(size.columns, size.rows, text_symbols::braille);
            const terminal_screen t = run_terminal(last_picture(r.output), size.columns, size.rows);

            std::vector<text_at> shown = plot_texts(mode);
            shown.pop_back();  // the crossed label is text in parts only
            for (const text_at& part : crossed_parts) shown.push_back(part);
            for (const text_at& text : shown) {
                const int row = place_of(s, at, text_symbols::braille, text.row, text.column,
                                         static_cast<int>(text.text.size()))
                                    .row;
                EXPECT_NE(row_text(t, row).find(text.text), std::string::npos)
                    << text.text << " in row " << row << ": " << row_text(t, row);
            }
            EXPECT_EQ(
                row_text(t, place_of(s, at, text_symbols::braille, 8, 10, 7).row).find("crossed"),
                std::string::npos);
            const dot_picture dots =
                read_dots(t, at.left, at.top, (at.dots.width + 1) / 2, (at.dots.height + 3) / 4);
            const dot_cover c = cover_of(s, dots, at.dots.width, at.dots.height, in_cells(shown));
            EXPECT_EQ(c.uncovered, 0);
            EXPECT_EQ(c.stray, 0);
            const auto lit =
                std::count_if(s.index.begin(), s.index.end(), [](uint8_t i) { return i != 0; });
            EXPECT_LT(c.under_text * 100, lit) << "few lit pixels are hidden by text";
        }
}

TEST(terminal_run, on_the_linux_console_the_text_view_draws_half_blocks) {
    // Its fonts have no Braille patterns.
    for (const char* display : {"blocks", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(display != nullptr ? display : "auto");
        const pty_result r =
            run_in_terminal(child_of({display, nullptr, 4, true, {"TERM=linux"}}), pixel_terminal,
                            typist(picture_drawn, "x", "\x1b[?6c"));
        expect_terminal_put_back(r);
        const std::string picture = last_picture(r.output);
        EXPECT_GT(count_of(picture, "\xe2\x96\x80"), 1000u);
        EXPECT_EQ(picture.find("\xe2\xa0"), std::string::npos) << "no Braille";
        EXPECT_NE(picture.find("Squares of x"), std::string::npos);
    }
}

TEST(terminal_run, after_drawing_the_cursor_is_at_the_top_left) {
    // So that a terminal whose window shrinks keeps its lines: it keeps the
    // cursor's line in view.
    for (const char* display : {"blocks", "halfblocks", "sixel", "kitty"}) {
        SCOPED_TRACE(display);
        const pty_result r = run_in_terminal(child_of({display, nullptr, 4, true}), pixel_terminal,
                                             typist(picture_drawn, "x"));
        expect_terminal_put_back(r);
        const std::string out = r.output;
        const std::string drawn = out.substr(0, out.rfind("\x1b[0m\x1b[2J"));
        const terminal_screen t = run_terminal(drawn.substr(drawn.rfind("\x1b[H\x1b[2J")), 80, 24);
        EXPECT_EQ(t.cursor_row, 0);
        EXPECT_EQ(t.cursor_column, 0);
    }
}

// ------------------------------------------------------- the terminal's answers

// Answers each query, once, when it has been written in full: the
// terminal's attributes to the first round, ended by "ESC [ c"; the answer
// to the sixel size query, with the attributes again, to the second.
pty_responder answering(std::string attributes, std::string sixel_size, pty_responder then) {
    auto rounds = std::make_shared<int>(0);
    return [=](const std::string& out) -> pty_action {
        if (*rounds == 0 && out.find("\x1b[c") != std::string::npos) {
            *rounds = 1;
            return attributes;
        }
        if (*rounds == 1 && out.find("\x1b[?2;1S\x1b[c") != std::string::npos) {
            *rounds = 2;
            return sixel_size.empty() ? pty_action{} : pty_action{sixel_size + attributes};
        }
        return then(out);
    };
}

TEST(terminal_run, sixel_pictures_stay_within_the_largest_the_terminal_shows) {
    // 200 x 60 cells of 10 x 20 pixels: 2000 x 1180 pixels for the picture
    // (the last row is kept free). xterm shows nothing of a sixel image
    // above its limit, 1000 x 1000 unless configured; mlterm answers the
    // question with an error, and shows images as large as its window.
    constexpr pty_size large{200, 60, 2000, 1200};
    struct limit_case {
        const char* name;
        const char* display;
        std::string sixel_size;  // the answer to the size query; empty: none
        pty_size size;
        int width, height;
    };
    const limit_case cases[] = {
        {"answered", "sixel", "\x1b[?2;0;640;480S", large, 640, 400},
        {"not answered", "sixel", "", large, 1000, 625},
        {"answered with an error", "sixel", "\x1b[?2;3;0S", large, 1888, 1180},
        {"mlterm's answer", "sixel", "\x1b[?1;3;0S", large, 1888, 1180},
        {"chosen by auto", nullptr, "\x1b[?2;0;800;800S", large, 800, 500},
        {"a limit above the terminal", "sixel", "\x1b[?2;0;4096;4096S", pixel_terminal, 736, 460},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const pty_result r =
            run_in_terminal(child_of({c.display, nullptr, 4}), c.size,
                            answering("\x1b[?62;4c", c.sixel_size, typist(sixel_done, "x")));
        expect_terminal_put_back(r, c.size);
        const size_t asked = r.output.find("\x1b[?2;1S");
        ASSERT_NE(asked, std::string::npos) << "the limit is asked for";
        EXPECT_GT(asked, r.output.find("\x1b[c")) << "once the attributes name sixel";
        const sixel_image img = decode_sixel(last_picture(r.output));
        ASSERT_TRUE(img.complete);
        EXPECT_EQ(img.width, c.width);
        EXPECT_EQ(img.height, c.height);
    }
}

TEST(terminal_run, a_terminal_is_asked_only_what_its_answers_show_it_understands) {
    // kitty shows kitty images and no sixel: it is not asked the sixel
    // size, which it would log as an error, and no string terminator ends
    // the run where no picture was cut off.
    const pty_result r =
        run_in_terminal(child_of({nullptr, nullptr, 4}), pixel_terminal,
                        answering("\x1b_Gi=31;OK\x1b\\\x1b[?62;c", "", typist(kitty_done, "x")));
    expect_terminal_put_back(r);
    EXPECT_NE(r.output.find("\x1b_Gi=31,"), std::string::npos) << "the kitty query";
    EXPECT_EQ(r.output.find("\x1b[?2;1S"), std::string::npos);
    const std::string restore = r.output.substr(r.output.rfind("m=0;"));
    EXPECT_EQ(count_of(restore, "\x1b\\"), 2u) << "the image's end and the removal's";
}

TEST(terminal_run, a_protocol_asked_for_that_the_terminal_shows_no_sign_of_is_noted) {
    // The terminal's attributes name no sixel and it does not answer the
    // kitty query: the picture is drawn as asked, and a note says why it
    // may not show.
    for (const char* display : {"sixel", "kitty"}) {
        SCOPED_TRACE(display);
        const auto child = [run = child_of({display, nullptr, 4})] {
            ::dup2(1, 2);  // standard error on the terminal too
            return run();
        };
        const pty_result r =
            run_in_terminal(child, pixel_terminal,
                            answering("\x1b[?62;22c", "",
                                      typist(display[0] == 's' ? sixel_done : kitty_done, "x")));
        expect_terminal_put_back(r);
        EXPECT_EQ(r.output.find("\x1b[?2;1S"), std::string::npos) << "no size asked";
        const std::string note = std::string("kurvo: KURVO_DISPLAY=") + display +
                                 ": the terminal gave no sign that it shows " + display +
                                 " pictures";
        const size_t at = r.output.find(note);
        ASSERT_NE(at, std::string::npos) << "on standard error, the terminal's";
        EXPECT_GT(at, r.output.rfind("\x1b[?1049l")) << "once the terminal is put back";
    }
}

TEST(terminal_run, resizing_keeps_the_sixel_limit_answered) {
    // Asked once as the session opens; a larger terminal redraws within it.
    auto state = std::make_shared<int>(0);
    auto answered = std::make_shared<bool>(false);
    const pty_result r = run_in_terminal(
        child_of({"sixel", nullptr, 4}), pixel_terminal, [=](const std::string& out) {
            pty_action a;
            if (!*answered && out.find("\x1b[c") != std::string::npos) {
                *answered = true;
                a.keys = "\x1b[?2;0;900;900S\x1b[?62;4c";
            } else if (*state == 0 && sixel_done(out)) {
                *state = 1;
                a.resize = {200, 60, 2000, 1200};
            } else if (*state == 1 && count_of(out, "\x1bP") >= 2 && sixel_done(out)) {
                *state = 2;
                a.keys = "x";
            }
            return a;
        });
    expect_terminal_put_back(r, {200, 60, 0, 0});
    EXPECT_EQ(*state, 2);
    EXPECT_EQ(count_of(r.output, "\x1b[?2;1S"), 1u);
    const sixel_image img = decode_sixel(last_picture(r.output));
    ASSERT_TRUE(img.complete);
    EXPECT_EQ(img.width, 900);
    EXPECT_EQ(img.height, 562);
}

// A multiplexer and the terminal outside it, as the program meets them: the
// multiplexer answers the device attributes the program asks of it at once;
// the terminal outside gets what the multiplexer passes on (read by the
// references in test_support.h), and its answers follow, when it gives any
// (as with tmux's allow-passthrough on).
struct outer_terminal {
    const char* shows;  // "kitty", "sixel", or nullptr for no answer at all
};

std::string passed_on(bool tmux, const std::string& out) {
    return tmux ? passed_on_by_tmux(out) : passed_on_by_screen(out);
}

class multiplexer_responder {
public:
    multiplexer_responder(bool tmux, outer_terminal outer) : tmux_(tmux), outer_(outer) {}

    // Answers whatever has been asked since the last call.
    std::string answers(const std::string& out) {
        const std::string outside = passed_on(tmux_, out);
        const size_t outer_asked = count_of(outside, "\x1b[c");
        const size_t own_asked = count_of(out, "\x1b[c") - outer_asked;
        std::string a;
        for (; own_answered_ < own_asked; ++own_answered_) a += "\x1b[?1;2c";
        for (; outer_answered_ < outer_asked; ++outer_answered_) {
            if (outer_.shows == nullptr) continue;
            const bool kitty = outer_.shows[0] == 'k';
            if (outer_answered_ == 0)
                a += kitty ? "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;c"
                           : "\x1b[6;20;10t\x1b[?62;4c";
            else
                a += "\x1b[?2;0;1000;1000S\x1b[?62;4c";
        }
        return a;
    }

private:
    bool tmux_;
    outer_terminal outer_;
    size_t own_answered_ = 0, outer_answered_ = 0;
};

// 80 x 24 cells whose window size tmux made up (16 x 32 pixels a cell, as
// it reports where the terminal outside reports none).
constexpr pty_size made_up_by_tmux{80, 24, 1280, 768};

TEST(terminal_run, inside_a_multiplexer_queries_and_pictures_pass_through_it) {
    // Every query goes to the terminal outside through the multiplexer's
    // passthrough (tmux would take a bare kitty query for the pane's title,
    // GNU screen for its status line), the multiplexer's own attributes
    // asked last: only the answers after its own count. The picture goes
    // the same way, as large as the cells the terminal outside answers (10
    // x 20: 736 x 460 in 80 x 23 cells). Nothing answered from outside:
    // the text view.
    struct multiplexer_case {
        const char* name;
        std::vector<std::string> env;
        bool tmux;
        outer_terminal outer;
    };
    const multiplexer_case cases[] = {
        {"tmux, kitty outside", {"TMUX=/tmp/tmux-0/default,4242,0"}, true, {"kitty"}},
        {"tmux, sixel outside", {"TMUX=/tmp/tmux-0/default,4242,0"}, true, {"sixel"}},
        {"tmux, no passthrough", {"TMUX=/tmp/tmux-0/default,4242,0"}, true, {nullptr}},
        {"tmux named by TERM", {"TERM=tmux-256color"}, true, {"kitty"}},
        {"GNU screen, kitty outside", {"STY=4242.pts-0.host"}, false, {"kitty"}},
        {"GNU screen, sixel outside", {"STY=4242.pts-0.host"}, false, {"sixel"}},
        {"GNU screen, nothing outside", {"STY=4242.pts-0.host"}, false, {nullptr}},
        {"GNU screen named by TERM", {"TERM=screen.xterm-256color"}, false, {"sixel"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto multiplexer = std::make_shared<multiplexer_responder>(c.tmux, c.outer);
        auto typed = std::make_shared<bool>(false);
        const bool kitty = c.outer.shows != nullptr && c.outer.shows[0] == 'k';
        const bool sixel = c.outer.shows != nullptr && !kitty;
        const pty_result r = run_in_terminal(
            child_of({nullptr, nullptr, 4, false, c.env}), made_up_by_tmux,
            [=](const std::string& out) -> pty_action {
                std::string keys = multiplexer->answers(out);
                const std::string outside = passed_on(c.tmux, out);
                const bool done = kitty   ? decode_kitty(outside).ok
                                  : sixel ? sixel_done(outside) && outside.find("q\"") != npos
                                          : picture_drawn(out);
                if (!*typed && done) {
                    *typed = true;
                    keys += "x";
                }
                return keys;
            });
        expect_terminal_put_back(r, {80, 24, 0, 0});
        const std::string outside = passed_on(c.tmux, r.output);
        EXPECT_NE(outside.find(std::string(kitty_graphics_query) + "\x1b[14t\x1b[16t\x1b[c"), npos)
            << "the queries passed on";
        if (c.tmux) {
            EXPECT_EQ(count_of(r.output, "\x1b_Gi=31,"), count_of(r.output, "\x1b\x1b_Gi=31,"))
                << "no bare kitty query";
            EXPECT_LT(r.output.find("\x1b[c"), r.output.find("\x1bPtmux;"))
                << "tmux's own answer awaited before anything passes through";
        }
        if (kitty) {
            const png_picture png = decode_kitty(outside);
            ASSERT_TRUE(png.ok);
            EXPECT_EQ(png.width, 736);
            EXPECT_EQ(png.height, 460);
            EXPECT_NE(outside.rfind(kitty_remove_images), npos) << "removed at the end";
        } else if (sixel) {
            const sixel_image img = decode_sixel(outside.substr(outside.rfind("\x1bP")));
            ASSERT_TRUE(img.complete);
            EXPECT_EQ(img.width, 736);
            EXPECT_EQ(img.height, 460);
        } else {
            EXPECT_EQ(outside.find("\x1b_Ga=T"), npos);
            EXPECT_NE(last_picture(r.output).find("\xe2\xa3\xbf"), npos) << "the text view";
        }
    }
}

TEST(terminal_run, inside_tmux_a_picture_after_a_resize_waits_for_tmux_to_redraw_the_pane) {
    // tmux drops what passes through while it has the pane to redraw: after
    // a resize the program asks tmux's attributes and passes the picture on
    // only after its answer, or after a while without one.
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "tmux answers" : "no answer");
        auto multiplexer = std::make_shared<multiplexer_responder>(true, outer_terminal{"kitty"});
        auto state = std::make_shared<int>(0);
        auto resized_at = std::make_shared<size_t>(0);
        const pty_result r = run_in_terminal(
            child_of({nullptr, nullptr, 4, false, {"TMUX=/tmp/tmux-0/default,4242,0"}}),
            made_up_by_tmux, [=](const std::string& out) -> pty_action {
                pty_action a;
                if (*state < 1 || answered) a.keys = multiplexer->answers(out);
                const std::string outside = passed_on_by_tmux(out);
                if (*state == 0 && decode_kitty(outside).ok) {
                    *state = 1;
                    *resized_at = out.size();
                    a.resize = {100, 30, 1600, 960};
                } else if (*state == 1 && count_of(outside, "a=T") == 2 &&
                           decode_kitty(outside.substr(outside.rfind("a=T") - 3)).ok) {
                    *state = 2;
                    a.keys += "x";
                }
                return a;
            });
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(*state, 2);
        const std::string after = r.output.substr(*resized_at);
        const size_t asked = after.find("\x1b[c");
        ASSERT_NE(asked, npos);
        EXPECT_LT(asked, after.find("\x1bPtmux;")) << "tmux asked before the picture";
        const png_picture png = decode_kitty(passed_on_by_tmux(after));
        ASSERT_TRUE(png.ok);
        EXPECT_EQ(png.width, 928) << "100 x 29 cells of 10 x 20";
        EXPECT_EQ(png.height, 580);
    }
}

// ------------------------------------------------------- odd terminals

TEST(terminal_run, the_automatic_choice_draws_text_where_an_image_would_lose_device_pixels) {
    // 80 x 24 cells of 6 x 13 pixels take an image of 478 x 299: the
    // 320-pixel screen fits whole, the 640-pixel one would lose columns of
    // its glyphs. Asked for, sixel is drawn all the same.
    constexpr pty_size small{80, 24, 480, 312};
    struct shrink_case {
        const char* display;
        int16_t mode;
        bool sixel;
    };
    constexpr shrink_case cases[] = {{nullptr, 4, true}, {nullptr, 6, false}, {"sixel", 6, true}};
    for (const shrink_case& c : cases) {
        SCOPED_TRACE(std::string(c.display != nullptr ? c.display : "auto") + " in mode " +
                     std::to_string(c.mode));
        const pty_result r =
            run_in_terminal(child_of({c.display, nullptr, c.mode, true}), small,
                            answering("\x1b[?62;4c", "\x1b[?2;0;1000;1000S",
                                      typist(c.sixel ? sixel_done : picture_drawn, "x")));
        expect_terminal_put_back(r, small);
        const std::string picture = last_picture(r.output);
        EXPECT_EQ(picture.find("\x1bP") != std::string::npos, c.sixel);
        EXPECT_EQ(picture.find("Squares of x") != std::string::npos, !c.sixel) << "as text";
    }
}

TEST(terminal_run, after_a_signal_the_open_console_line_is_ended_as_at_a_normal_end) {
    // The console's text left its line open: the shell's next output starts
    // a line of its own however the run ends.
    const pty_result r = run_in_terminal(child_of({"blocks", nullptr, 4, false, {}, true}),
                                         pixel_terminal, typist(picture_drawn, "\x03"));
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 128 + SIGINT);
    EXPECT_LT(r.output.find("text before graphics\x1b[?1049h"), r.output.rfind("\x1b[?1049l"));
    const std::string after = r.output.substr(r.output.rfind("\x1b[?1049l") + 8);
    EXPECT_EQ(after, "\r\n");
}

TEST(terminal_run, inside_gnu_screen_rows_are_overwritten_and_the_screen_never_cleared) {
    // GNU screen without its alternate screen keeps every cleared screen in
    // its history: only taking the terminal clears it (the text before the
    // run goes into the history once); a resize redraws row by row, and the
    // end blanks the rows.
    auto state = std::make_shared<int>(0);
    const pty_result r = run_in_terminal(
        child_of({"halfblocks", nullptr, 4, false, {"STY=4242.pts-0.host"}}),
        pty_size{80, 24, 0, 0}, [state](const std::string& out) {
            pty_action a;
            if (*state == 0 && count_of(out, "\xe2\x96\x80") >= 76 * 24) {
                *state = 1;
                a.resize = {100, 30, 0, 0};
            } else if (*state == 1 && count_of(out, "\xe2\x96\x80") >= 76 * 24 + 96 * 30) {
                *state = 2;
                a.keys = "x";
            }
            return a;
        });
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(*state, 2);
    EXPECT_EQ(count_of(r.output, "\x1b[2J"), 1u) << "only as the terminal is taken";
    EXPECT_EQ(count_of(r.output, "\x1b[J"), 0u);
    EXPECT_GE(count_of(r.output, "\x1b[2K"), 24u + 30u + 30u) << "each row, each time";
    const terminal_screen t = run_terminal(r.output.substr(r.output.find("\x1b[?1049h")), 100, 30);
    for (const terminal_cell& cell : t.cells)
        ASSERT_TRUE(cell.text.size() == 1 && cell.bg == -1) << "picture left: " << cell.text;
}

TEST(terminal_run, the_last_picture_stays_on_the_normal_screen_under_the_text) {
    // Two rows less tall than the terminal, in its protocol, from the start
    // of the line after the text, the cursor after it; not when standard
    // output is elsewhere (the picture was drawn on the terminal).
    struct keep_case {
        const char* name;
        const char* display;
        bool output_on_terminal;
        bool kept;
    };
    constexpr keep_case cases[] = {{"sixel", "sixel", true, true},
                                   {"the text view", "blocks", true, true},
                                   {"KURVO_KEEP=off", "sixel", true, false},
                                   {"output not the terminal", "sixel", false, false}};
    for (const keep_case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto child = [run = child_of({c.display,
                                            nullptr,
                                            4,
                                            true,
                                            {c.name[0] == 'K' ? "KURVO_KEEP=off" : "KURVO_KEEP=on"},
                                            true}),
                            on_terminal = c.output_on_terminal] {
            if (!on_terminal) ::dup2(::open("/dev/null", O_WRONLY), 1);
            return run();
        };
        const pty_result r = run_in_terminal(
            child, pixel_terminal, typist(c.display[0] == 's' ? sixel_done : picture_drawn, "x"));
        ASSERT_FALSE(r.timed_out);
        const std::string after = r.output.substr(r.output.rfind("\x1b[?1049l") + 8);
        if (!c.kept) {
            EXPECT_EQ(after.find("\x1bP"), std::string::npos);
            continue;
        }
        if (c.display[0] == 's') {
            const sixel_image img = decode_sixel(after);
            ASSERT_TRUE(img.complete);
            EXPECT_EQ(img.height, 22 * 20);
            EXPECT_EQ(img.width, 704);
            // Room made for its 22 rows below the line, then the image at
            // its column, then the cursor on the line after it.
            std::string room;
            for (int i = 0; i < 22; ++i) room += "\r\n";
            EXPECT_NE(after.find(room + "\r\x1b[22A\x1b[5G\x1b"
                                        "7\x1bP"),
                      std::string::npos)
                << ::testing::PrintToString(after.substr(0, 80));
            EXPECT_NE(after.find("\x1b\\\x1b"
                                 "8\x1b[22B\r"),
                      std::string::npos);
        } else {
            // Lines of characters: the title and the numbers in them.
            // Up to the program's own output after graphics mode.
            const terminal_screen t =
                run_terminal(after.substr(0, after.find("key ")), 80, 24, true);
            EXPECT_TRUE(after.starts_with("\r\n\r")) << "the open line ended first";
            int title_row = -1;
            for (int row = 0; row < 24; ++row)
                if (row_text(t, row).find("Squares of x") != std::string::npos) title_row = row;
            EXPECT_EQ(title_row, 1);
            EXPECT_EQ(t.cursor_row, 23) << "the line after the picture";
            EXPECT_EQ(t.cursor_column, 0);
        }
    }
}

}  // namespace
