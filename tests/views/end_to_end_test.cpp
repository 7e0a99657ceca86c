// The real program showing its plot: in tmux with the text view, in a window
// under a virtual X server, and with nothing to show it on. The picture a
// view shows is compared with the snapshot of the same run.
#include <dirent.h>
#include <sys/stat.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/font.h"
#include "tests/end_to_end/run_kurvo.h"
#include "tests/views/test_support.h"
#include "views/kitty.h"
#if KURVO_WINDOW_TESTS
#include "tests/views/x_server.h"
#endif

namespace {

using namespace view_test;
using clock_type = std::chrono::steady_clock;

const char* const squares = "; x and its square\n0 0\n1 1\n2 4\n3 9\n4 16\n5 25\n";

// The snapshot as a screen: palette indices and the palette it was saved
// with.
platform::screen_image snapshot_screen(const std::string& path) {
    const png_picture png = decode_png(end_to_end::read_file(path));
    platform::screen_image s;
    if (!png.ok || !png.paletted) return s;
    s.width = png.width;
    s.height = png.height;
    s.colors = static_cast<int>(png.palette.size());
    for (size_t i = 0; i < png.palette.size() && i < 4; ++i) s.palette[i] = png.palette[i];
    s.index = png.index;
    return s;
}

// ----------------------------------------------------------------- nothing

TEST(view_end_to_end, auto_without_terminal_or_display_shows_nothing_and_does_not_wait) {
    const std::string dir = end_to_end::scratch_dir();
    end_to_end::write_file(dir + "/squares.txt", squares);
    for (const char* setting : {"KURVO_DISPLAY=auto", "KURVO_DISPLAY="}) {
        SCOPED_TRACE(setting);
        end_to_end::run_options options;
        options.args = {dir + "/squares.txt"};
        options.env = {setting};
        const auto r = end_to_end::run_kurvo(options);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find("KURVO version"), std::string::npos);
        EXPECT_EQ(r.out.find("\x1b["), std::string::npos) << "no terminal graphics";
    }
}

TEST(view_end_to_end, settings_that_cannot_be_honoured_are_reported) {
    const std::string dir = end_to_end::scratch_dir();
    end_to_end::write_file(dir + "/squares.txt", squares);
    const bool sdl = ::dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_LOCAL) != nullptr;
    struct report_case {
        std::vector<std::string> env;
        std::string message;  // standard error, or its start when partial
        bool partial;
    };
    std::vector<report_case> cases = {
        {{"KURVO_DISPLAY=sometimes"},
         "kurvo: unknown KURVO_DISPLAY value 'sometimes'; using auto\n",
         false},
        // The run has no terminal: the terminal views say so and the run
        // goes on without showing the screen.
        {{"KURVO_DISPLAY=blocks"}, "kurvo: there is no terminal to show the screen in\n", false},
        {{"KURVO_DISPLAY=sixel"}, "kurvo: there is no terminal to show the screen in\n", false},
    };
#if KURVO_WINDOW_VIEW
    cases.push_back({{"KURVO_DISPLAY=window"},
                     "kurvo: cannot open a window: no display server (DISPLAY and WAYLAND_DISPLAY "
                     "are not set)\n",
                     false});
    // A display server that is not there; SDL says why.
    cases.push_back(
        {{"KURVO_DISPLAY=window", "DISPLAY=:31999"}, "kurvo: cannot open a window: ", true});
    // A window nobody could see would wait for ever: SDL's dummy driver is
    // refused.
    if (sdl)
        cases.push_back(
            {{"KURVO_DISPLAY=window", "DISPLAY=:31999", "SDL_VIDEODRIVER=dummy"},
             "kurvo: cannot open a window: SDL found no display server (driver dummy)\n",
             false});
#else
    cases.push_back({{"KURVO_DISPLAY=window"},
                     "kurvo: this kurvo was built without the window view; using auto\n",
                     false});
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env.back());
        end_to_end::run_options options;
        options.args = {dir + "/squares.txt"};
        options.env = c.env;
        const auto r = end_to_end::run_kurvo(options);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 0);
        if (c.partial)
            EXPECT_EQ(r.err.substr(0, c.message.size()), c.message) << r.err;
        else
            EXPECT_EQ(r.err, c.message);
        EXPECT_NE(r.out.find("KURVO version"), std::string::npos);
    }
}

// -------------------------------------------------------------------- tmux

// A tmux server of the test's own, on a socket in the test's directory,
// with one pane of 100 x 30 running a shell command; killed at the end.
class tmux : public testing::Test {
protected:
    void SetUp() override {
        tmux_ = find_program("tmux");
        if (tmux_.empty()) GTEST_SKIP() << "tmux is not installed";
        dir_ = end_to_end::scratch_dir();
        end_to_end::write_file(dir_ + "/squares.txt", squares);
    }
    void TearDown() override {
        if (started_) run_tool({tmux_, "-S", socket_, "kill-server"});
    }

    // Runs kurvo on the squares in the pane, with the environment given and
    // a shell that survives Ctrl-C; after kurvo the shell prints its status
    // and the terminal's line discipline flags, then waits. Each start has
    // a server on a socket of its own: a server just killed may still be
    // going when the next is asked for, and a client that met it would fail.
    void start(const std::string& environment) {
        socket_ = dir_ + "/tmux-" + std::to_string(++starts_) + ".socket";
        const std::string command =
            "trap true INT; env -i PATH=/usr/bin:/bin TERM=tmux-256color " + environment + " " +
            KURVO_BINARY + " " + dir_ + "/squares.txt -l '\"Squares\"'; echo \"status $?\"; " +
            "stty -a | tr ' ;' '\\n\\n' | grep -x -e icanon -e -icanon -e echo -e -echo | "
            "tr '\\n' ' '; echo modes; sleep 60";
        // The command runs under /bin/sh, not the user's login shell, which
        // may be nologin (tmux takes it when SHELL is not set).
        ASSERT_TRUE(run_tool({tmux_, "-S", socket_, "-f", "/dev/null", "new-session", "-d", "-x",
                              "100", "-y", "30", command},
                             {"SHELL=/bin/sh"}));
        started_ = true;
    }

    std::string capture(bool colours) {
        std::string out;
        std::vector<std::string> args{tmux_, "-S", socket_, "capture-pane", "-p", "-t", "0"};
        if (colours) args.push_back("-e");
        run_tool(args, {}, &out);
        return out;
    }

    std::string pane_format(const char* format) {
        std::string out;
        run_tool({tmux_, "-S", socket_, "display-message", "-p", "-t", "0", format}, {}, &out);
        return out;
    }
    std::string pane_flags() { return pane_format("#{alternate_on} #{cursor_flag}"); }

    void send(const char* key) { run_tool({tmux_, "-S", socket_, "send-keys", "-t", "0", key}); }

    // Captures until done is true of the capture (at most 10 seconds).
    bool wait_for(const std::function<bool(const std::string&)>& done, bool colours = false) {
        const auto deadline = clock_type::now() + std::chrono::seconds(10);
        for (;;) {
            last_ = capture(colours);
            if (done(last_)) return true;
            if (clock_type::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    std::string tmux_, dir_, socket_, last_;
    bool started_ = false;
    int starts_ = 0;
};

// 100 x 30 cells of Braille, 1:2 cells taken as 2 x 4 square dots: the
// 16:10 screen is 192 x 120 dots, 96 x 30 cells, two columns in.
constexpr int picture_columns = 96, picture_rows = 30, picture_left = 2;
constexpr int dots_across = 192, dots_down = 120;

// The rows of the pane, each as its characters (Braille read as blanks).
std::vector<std::string> pane_rows(const std::string& capture) {
    const terminal_screen t = run_terminal(capture, 100, 30);
    std::vector<std::string> rows;
    for (int row = 0; row < 30; ++row) rows.push_back(row_text(t, row));
    return rows;
}

size_t braille_cells(const std::string& capture) {
    const terminal_screen t = run_terminal(capture, 100, 30);
    size_t n = 0;
    for (const terminal_cell& c : t.cells) n += braille_pattern(c.text) > 0;
    return n;
}

// The squares' plot in the text view: the x numbers 0 to 5 on the last
// row, the y numbers 25 down to 0 on the left, the title on top.
bool squares_shown(const std::string& capture) {
    const std::vector<std::string> rows = pane_rows(capture);
    std::string x_numbers;
    for (char c : rows[29])
        if (c != ' ') x_numbers += c;
    return x_numbers == "012345" && rows[0].find("Squares") != std::string::npos &&
           braille_cells(capture) > 100;
}

// Whether a cell of the screen shows a printable ASCII character as the
// console draws it: its glyph in the highest colour on colour 0.
bool shows_a_character(const platform::screen_image& s, int row, int column) {
    const uint8_t lit = static_cast<uint8_t>(s.colors - 1);
    for (int code = 0x21; code < 0x7F; ++code) {
        const platform::glyph_rows& glyph = platform::glyph(static_cast<uint8_t>(code));
        bool same = true;
        for (int y = 0; y < 8 && same; ++y)
            for (int x = 0; x < 8 && same; ++x)
                same = s.index[static_cast<size_t>(row * 8 + y) * s.width + column * 8 + x] ==
                       ((glyph[static_cast<size_t>(y)] >> (7 - x) & 1) ? lit : 0);
        if (same) return true;
    }
    return false;
}

TEST_F(tmux, the_text_view_shows_the_snapshots_numbers_as_text_and_the_terminal_comes_back) {
    const std::string snapshot = dir_ + "/snapshot.png";
    start(
        "GRAPHICS=4 COLORTERM=truecolor KURVO_DISPLAY=blocks KURVO_KEEP=off "
        "KURVO_SNAPSHOT_SCALE=device KURVO_SNAPSHOT=" +
        snapshot);
    ASSERT_TRUE(wait_for(squares_shown, true)) << last_;
    const std::string shown = last_;
    EXPECT_EQ(pane_flags(), "1 0\n") << "alternate screen on, cursor hidden";

    // The snapshot is the screen as it was shown while the key was awaited:
    // the key's echo into the top left cell is not in it.
    send("x");
    ASSERT_TRUE(wait_for([](const std::string& s) { return s.find("modes") != std::string::npos; }))
        << last_;
    EXPECT_EQ(pane_flags(), "0 1\n") << "normal screen, cursor shown";
    EXPECT_NE(last_.find("KURVO version"), std::string::npos) << "the banner is still there";
    EXPECT_NE(last_.find("status 0"), std::string::npos);
    EXPECT_NE(last_.find("icanon echo modes"), std::string::npos) << last_;

    // The numbers of the y axis read on the left, top to bottom.
    const std::vector<std::string> rows = pane_rows(shown);
    std::vector<std::string> y_numbers;
    for (const std::string& row : rows) {
        const std::string left = row.substr(0, 20);  // left of the y axis
        const size_t first = left.find_first_not_of(' ');
        if (first != std::string::npos)
            y_numbers.push_back(left.substr(first, left.find(' ', first) - first));
    }
    const std::vector<std::string> expected_y = {"25", "20", "15", "10", "5", "0"};
    EXPECT_EQ(y_numbers, expected_y);

    // Every other lit pixel of the snapshot is in a lit dot of the pane.
    const platform::screen_image screen = snapshot_screen(snapshot);
    ASSERT_EQ(screen.width, 320);
    const terminal_screen t = run_terminal(shown, 100, 30);
    const dot_picture dots = read_dots(t, picture_left, 0, picture_columns, picture_rows);
    const dot_cover c = cover_of(screen, dots, dots_across, dots_down, [&](int x, int y) {
        return shows_a_character(screen, y / 8, x / 8);
    });
    EXPECT_EQ(c.uncovered, 0);
    EXPECT_EQ(c.stray, 0);
    EXPECT_GT(braille_cells(shown), 300u) << "the plot is in the picture";
}

TEST_F(tmux, after_the_key_the_last_picture_stays_above_the_prompt) {
    // In the text view (inside tmux the automatic choice too), two rows
    // less tall than the pane: the command's line and the prompt's stay in
    // view with it, and it scrolls with the text.
    for (const char* display : {"blocks", "auto"}) {
        SCOPED_TRACE(display);
        start(std::string("GRAPHICS=4 KURVO_DISPLAY=") + display);
        ASSERT_TRUE(wait_for(squares_shown)) << last_;
        send("x");
        ASSERT_TRUE(wait_for([](const std::string& s) {
            return s.find("modes") != std::string::npos;
        })) << last_;
        EXPECT_EQ(pane_flags(), "0 1\n") << "normal screen, cursor shown";
        // The pane with its history, where the picture's top may be by now.
        std::string history;
        run_tool({tmux_, "-S", socket_, "capture-pane", "-p", "-S", "-60", "-t", "0"}, {},
                 &history);
        const terminal_screen t = run_terminal(history, 100, 90);
        std::vector<std::string> rows;
        for (int row = 0; row < 90; ++row) rows.push_back(row_text(t, row));
        int status_row = -1, title_row = -1, numbers_row = -1;
        for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            std::string squeezed;
            for (char c : rows[static_cast<size_t>(row)])
                if (c != ' ') squeezed += c;
            if (rows[static_cast<size_t>(row)].find("status 0") == 0) status_row = row;
            if (title_row < 0 &&
                rows[static_cast<size_t>(row)].find("Squares") != std::string::npos)
                title_row = row;
            if (squeezed == "012345") numbers_row = row;
        }
        ASSERT_GE(status_row, 0) << last_;
        ASSERT_GE(title_row, 0) << last_;
        EXPECT_EQ(numbers_row, status_row - 1) << "the picture's last row just above";
        EXPECT_EQ(numbers_row - title_row + 1, 28) << "two rows less than the pane";
        EXPECT_GT(braille_cells(last_), 300u) << "the plot is in the picture";
        EXPECT_NE(last_.find("icanon echo modes"), std::string::npos) << last_;
        run_tool({tmux_, "-S", socket_, "kill-server"});
        started_ = false;
    }
}

TEST_F(tmux, ctrl_c_while_the_screen_is_shown_puts_the_terminal_back) {
    start("KURVO_DISPLAY=blocks");
    ASSERT_TRUE(wait_for(squares_shown)) << last_;
    send("C-c");
    ASSERT_TRUE(wait_for([](const std::string& s) { return s.find("modes") != std::string::npos; }))
        << last_;
    EXPECT_NE(last_.find("status 130"), std::string::npos) << last_;
    EXPECT_EQ(pane_flags(), "0 1\n") << "normal screen, cursor shown";
    EXPECT_NE(last_.find("KURVO version"), std::string::npos) << "the banner is still there";
    EXPECT_NE(last_.find("icanon echo modes"), std::string::npos) << last_;
}

TEST_F(tmux, auto_chooses_the_text_view_in_tmux_and_leaves_the_pane_title_alone) {
    // tmux answers neither the kitty query nor with sixel attributes; the
    // kitty query, which tmux would take for the pane's title, is not sent
    // (TMUX says where the program runs, whatever TERM says).
    start("KURVO_DISPLAY=auto TERM=xterm-256color TMUX=\"$TMUX\"");
    ASSERT_TRUE(wait_for(squares_shown)) << last_;
    send("x");
    ASSERT_TRUE(wait_for([](const std::string& s) { return s.find("modes") != std::string::npos; }))
        << last_;
    EXPECT_NE(last_.find("status 0"), std::string::npos);
    EXPECT_EQ(pane_format("#{pane_title}").find("Gi="), std::string::npos);
}

// ------------------------------------------ tmux and GNU screen, attached

// A real multiplexer attached to a pseudo-terminal that plays the terminal
// outside it: what the multiplexer passes on arrives there as the terminal
// would read it, and the terminal answers as kitty does (its query
// answered, 10 x 20 pixel cells) or as xterm -ti vt340 does (sixel in its
// attributes). The multiplexer runs kurvo on the squares, with a snapshot,
// and exits after it.
struct attached_case {
    const char* name;
    bool screen;        // GNU screen, else tmux
    bool passthrough;   // tmux's allow-passthrough
    const char* outer;  // "kitty" or "sixel"
};

struct attached_run {
    pty_result result;
    platform::screen_image snapshot;
};

attached_run run_attached(const attached_case& c, const std::string& multiplexer) {
    const std::string dir = end_to_end::scratch_dir();
    end_to_end::write_file(dir + "/squares.txt", squares);
    const std::string snapshot = dir + "/snapshot.png";
    const std::string command =
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY GRAPHICS=4 ") +
        "KURVO_KEEP=off KURVO_SNAPSHOT_SCALE=device KURVO_SNAPSHOT=" + snapshot + " " +
        KURVO_BINARY + " " + dir + "/squares.txt -l '\"Squares\"'; echo \"status $?\"";
    std::vector<std::string> argv;
    if (c.screen) {
        end_to_end::write_file(dir + "/screenrc", "startup_message off\n");
        argv = {multiplexer, "-c", dir + "/screenrc", "-S", "kurvo-test", "sh", "-c", command};
    } else {
        end_to_end::write_file(dir + "/tmux.conf",
                               c.passthrough ? "set -g allow-passthrough on\n" : "");
        argv = {multiplexer,   "-S",   dir + "/tmux.socket", "-f", dir + "/tmux.conf",
                "new-session", command};
    }
    const bool kitty = c.outer[0] == 'k';
    auto answered = std::make_shared<bool>(false);
    auto limits_answered = std::make_shared<bool>(false);
    auto introduced = std::make_shared<bool>(false);
    auto typed = std::make_shared<bool>(false);
    attached_run run;
    run.result = run_in_terminal(
        [&] {
            // screen keeps its sockets in a folder of the test's own.
            const std::string screen_dir = dir + "/screens";
            ::mkdir(screen_dir.c_str(), 0700);
            ::setenv("SCREENDIR", screen_dir.c_str(), 1);
            ::setenv("TERM", "xterm-256color", 1);
            // A UTF-8 locale, whatever the caller's: without one tmux passes
            // each character beyond ASCII on to the terminal as "_".
            ::setenv("LC_ALL", "C.UTF-8", 1);
            ::unsetenv("TMUX");
            ::unsetenv("STY");
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            return 127;
        },
        {100, 30, 1000, 600},
        [=](const std::string& out) -> pty_action {
            // tmux asks the terminal what it is as it attaches, and takes the
            // first device attributes that come back for its own until it
            // has an answer; the terminal answers at once, as xterm does.
            if (!*introduced && out.find("\x1b[>c") != std::string::npos) {
                *introduced = true;
                return std::string("\x1b[>41;379;0c");
            }
            const size_t asked =
                out.find(std::string(views::kitty_graphics_query) + "\x1b[14t\x1b[16t\x1b[c");
            if (!*answered && asked != std::string::npos) {
                *answered = true;
                return std::string(kitty ? "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;c"
                                         : "\x1b[6;20;10t\x1b[?62;4c");
            }
            if (*answered && !*limits_answered &&
                out.find("\x1b[?2;1S\x1b[c", asked) != std::string::npos) {
                *limits_answered = true;
                return std::string("\x1b[?2;0;1000;1000S\x1b[?62;4c");
            }
            const std::string picture = *answered ? out.substr(asked) : std::string();
            const size_t sixel = picture.find("q\"1;1;");
            const bool drawn =
                kitty ? decode_kitty(picture).ok
                      : sixel != std::string::npos &&
                            decode_sixel(picture.substr(picture.rfind("\x1bP", sixel))).complete;
            const bool text_drawn = !*answered && out.find("Squares") != std::string::npos &&
                                    out.find("\xe2\xa3\x80") != std::string::npos;
            if (!*typed && (drawn || text_drawn)) {
                *typed = true;
                return std::string("x");
            }
            return {};
        },
        20.0);
    // A run cut off at the time limit ends the client only: the server goes
    // with whatever it still runs.
    if (c.screen)
        run_tool({multiplexer, "-S", "kurvo-test", "-X", "quit"},
                 {"SCREENDIR=" + dir + "/screens"});
    else
        run_tool({multiplexer, "-S", dir + "/tmux.socket", "kill-server"});
    run.snapshot = snapshot_screen(snapshot);
    return run;
}

TEST(attached_multiplexer, passes_the_queries_and_the_picture_on_to_the_terminal_outside) {
    // The pane is 100 x 29 cells below tmux's status line (GNU screen keeps
    // none): the picture is 1000 x 560 pixels at most, 896 x 560 at 16:10,
    // and 928 x 580 in screen's 100 x 30. Without tmux's passthrough nothing
    // reaches the terminal outside, and the text view is drawn.
    const std::string tmux = find_program("tmux"), screen = find_program("screen");
    const attached_case cases[] = {
        {"tmux, kitty outside", false, true, "kitty"},
        {"tmux, sixel outside", false, true, "sixel"},
        {"tmux without passthrough", false, false, "kitty"},
        {"GNU screen, kitty outside", true, false, "kitty"},
        {"GNU screen, sixel outside", true, false, "sixel"},
    };
    for (const attached_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& multiplexer = c.screen ? screen : tmux;
        if (multiplexer.empty()) {
            std::cout << c.name << ": skipped, " << (c.screen ? "screen" : "tmux")
                      << " is not installed\n";
            continue;
        }
        const attached_run run = run_attached(c, multiplexer);
        const std::string& out = run.result.output;
        ASSERT_FALSE(run.result.timed_out) << ::testing::PrintToString(out.substr(0, 400));
        EXPECT_NE(out.find("status 0"), std::string::npos);
        ASSERT_EQ(run.snapshot.width, 320);
        const size_t asked = out.find(views::kitty_graphics_query);
        if (!c.screen && !c.passthrough) {
            EXPECT_EQ(asked, std::string::npos) << "tmux passes nothing on";
            EXPECT_EQ(out.find("\x1b_Ga=T"), std::string::npos);
            EXPECT_EQ(out.find("q\"1;1;"), std::string::npos);
            continue;
        }
        ASSERT_NE(asked, std::string::npos);
        const int width = c.screen ? 928 : 896, height = c.screen ? 580 : 560;
        const std::vector<uint8_t> expected = enlarged_reference(run.snapshot, width, height);
        if (c.outer[0] == 'k') {
            const png_picture png = decode_kitty(out.substr(asked));
            ASSERT_TRUE(png.ok);
            EXPECT_EQ(png.width, width);
            EXPECT_EQ(png.height, height);
            EXPECT_TRUE(png.index == expected) << "the snapshot's pixels";
        } else {
            const sixel_image img =
                decode_sixel(out.substr(out.rfind("\x1bP", out.find("q\"1;1;"))));
            ASSERT_TRUE(img.complete);
            EXPECT_EQ(img.width, width);
            EXPECT_EQ(img.height, height);
            EXPECT_EQ(img.outside, 0);
            int wrong = 0;
            for (size_t i = 0; i < expected.size() && i < img.pixel.size(); ++i)
                wrong += img.pixel[i] != expected[i];
            EXPECT_EQ(wrong, 0) << "the snapshot's pixels";
        }
    }
}

// ------------------------------------------------------------------ window

#if KURVO_WINDOW_TESTS

class window : public x_server_suite {
protected:
    void SetUp() override {
        if (find_program("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
        if (server_->display_number < 0) GTEST_SKIP() << server_->why_not;
        display_ = open_display(server_->name());
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override {
        if (runner_.joinable()) runner_.join();
        close_display(display_);
    }

    x_display display_ = nullptr;
    std::thread runner_;
};

TEST_F(window, shows_the_snapshot_scaled_by_three_and_ends_on_a_key) {
    struct window_run {
        const char* setting;
        const char* graphics;
        int width, height, cell_width, cell_height;
    };
    // Three quarters of the 1280 x 1024 desktop hold 320 x 200 three times,
    // 640 x 400 (tall pixels) once.
    constexpr window_run runs[] = {
        {"KURVO_DISPLAY=window", "GRAPHICS=4", 960, 600, 3, 3},
        {"KURVO_DISPLAY=auto", "GRAPHICS=6", 640, 400, 1, 2},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.setting);
        const std::string dir = end_to_end::scratch_dir();
        end_to_end::write_file(dir + "/squares.txt", squares);
        const std::string snapshot = dir + "/snapshot.png";
        end_to_end::run_result result;
        end_to_end::run_options options;
        options.args = {dir + "/squares.txt", "-l", "\"Squares\""};
        options.env = {run.setting, run.graphics, "DISPLAY=" + server_->name(),
                       "KURVO_SNAPSHOT=" + snapshot, "KURVO_SNAPSHOT_SCALE=device"};
        options.time_limit = 20.0;
        runner_ = std::thread([&result, options] { result = end_to_end::run_kurvo(options); });
        const x_window w = wait_for_window(display_, "KURVO");
        ASSERT_NE(w, 0u) << "no window titled KURVO";
        const window_pixels shown = wait_for_picture(display_, w);
        // The snapshot is the screen as it was shown while the key was
        // awaited: the key's echo into the top left cell is not in it.
        EXPECT_TRUE(send_key(server_->name(), w, "x"));
        runner_.join();
        EXPECT_FALSE(result.timed_out);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(wait_for_no_window(display_, "KURVO"));

        const platform::screen_image screen = snapshot_screen(snapshot);
        ASSERT_GT(screen.width, 0);
        ASSERT_EQ(shown.width, run.width);
        ASSERT_EQ(shown.height, run.height);
        int wrong = 0;
        for (int y = 0; y < run.height; ++y)
            for (int x = 0; x < run.width; ++x) {
                const uint8_t i =
                    screen.index[static_cast<size_t>(y / run.cell_height) * screen.width +
                                 x / run.cell_width];
                wrong += !same_color(shown.pixels[static_cast<size_t>(y) * run.width + x],
                                     screen.palette[i]);
            }
        EXPECT_EQ(wrong, 0);
    }
}

// The display server going away while the window shows ends the run from
// inside Xlib (an exit): the terminal is put back and the new files of the
// snapshot and the transcript are removed all the same; no snapshot is
// written. The server is the test's own, as it is stopped.
TEST(window_server_gone, the_exit_from_inside_xlib_leaves_no_temporary_file) {
    if (find_program("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
    x_server server = start_x_server();
    if (server.display_number < 0) GTEST_SKIP() << server.why_not;
    x_display display = open_display(server.name());
    ASSERT_NE(display, nullptr);
    const std::string dir = end_to_end::scratch_dir();
    end_to_end::write_file(dir + "/squares.txt", squares);
    end_to_end::run_options options;
    options.args = {dir + "/squares.txt"};
    options.env = {"KURVO_DISPLAY=window", "DISPLAY=" + server.name(),
                   "KURVO_SNAPSHOT=" + dir + "/snapshot.png",
                   "KURVO_TRANSCRIPT=" + dir + "/transcript.txt"};
    options.time_limit = 20.0;
    end_to_end::run_result result;
    std::thread runner([&result, options] { result = end_to_end::run_kurvo(options); });
    const x_window w = wait_for_window(display, "KURVO");
    EXPECT_NE(w, 0u) << "no window titled KURVO";
    if (w != 0) wait_for_picture(display, w);
    close_display(display);
    stop_x_server(server);
    runner.join();
    EXPECT_FALSE(result.timed_out);
    EXPECT_NE(result.status, 0);
    EXPECT_EQ(end_to_end::read_file(dir + "/snapshot.png"), "");
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (e->d_name[0] != '.' || (e->d_name[1] != '\0' && e->d_name[1] != '.'))
                names.push_back(e->d_name);
        ::closedir(d);
    }
    EXPECT_EQ(names, std::vector<std::string>{"squares.txt"}) << result.err;
}

#endif

}  // namespace
