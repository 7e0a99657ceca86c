// The terminal views in whole runs in a pseudo-terminal: queries answered,
// keys typed, the terminal resized, the pictures decoded back to pixels,
// and the terminal put back.
#include "views/terminal_session.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <memory>

#include "platform/pc.h"
#include "views/fitting.h"
#include "views/views.h"
#include "tests/views/test_support.h"

namespace {

using namespace platform;
using namespace views;
using namespace view_test;

// The program a terminal run executes: a line of text, graphics mode 4 or 6
// with the busy screen written into video memory by hand, one key wait,
// text mode, and the key read printed.
int16_t run_mode = 4;

void one_key_wait(int, char**) {
    console_printf("text before graphics\n");
    set_video_mode(run_mode);
    paint_busy_screen(run_mode);
    const int key = read_key_with_echo();
    set_video_mode(3);
    console_printf("key %d\n", key);
}

struct terminal_run {
    const char* display;    // KURVO_DISPLAY, nullptr for unset
    const char* colorterm;  // COLORTERM, nullptr for unset
    int16_t mode;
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
        run_mode = run.mode;
        char name[] = "kurvo";
        char* argv[] = {name, nullptr};
        return run_program(1, argv, one_key_wait,
                           views::view_from_setting(std::getenv("KURVO_DISPLAY")));
    };
}

size_t count_of(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size()))
        ++n;
    return n;
}

// The last picture drawn: what follows the view's last clearing of the
// screen, up to the return to the normal screen.
std::string last_picture(const std::string& out) {
    const size_t at = out.rfind("\x1b[H\x1b[2J");
    if (at == std::string::npos) return {};
    const size_t end = out.find("\x1b[?1049l", at);
    return out.substr(at, end == std::string::npos ? std::string::npos : end - at);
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

std::function<bool(const std::string&)> blocks_done(size_t cells) {
    return [cells](const std::string& out) {
        return count_of(last_picture(out), "\xe2\x96\x80") >= cells;
    };
}

// The picture a terminal shows the busy screen as, enlarged to width x
// height by taking the pixel under each target pixel's centre.
std::vector<uint8_t> enlarged_busy(int screen_width, int width, int height) {
    const screen_image s = busy_screen(screen_width);
    std::vector<uint8_t> out(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int sx = static_cast<int>(std::floor((x + 0.5) * s.width / width));
            const int sy = static_cast<int>(std::floor((y + 0.5) * s.height / height));
            out[static_cast<size_t>(y) * width + x] =
                s.index[static_cast<size_t>(sy) * s.width + sx];
        }
    return out;
}

void expect_terminal_put_back(const pty_result& r) {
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
}

// 80 by 24 cells of 10 by 20 pixels: a picture keeps the last row free,
// 800 x 460 pixels, and at 16:10 is 736 x 460, 74 columns centred.
constexpr pty_size pixel_terminal{80, 24, 800, 480};

TEST(TerminalRun, SixelPictureThenTheKeyWithoutEnter) {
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
    const auto want = enlarged_busy(320, 736, 460);
    int wrong = 0;
    for (size_t i = 0; i < want.size(); ++i) wrong += img.pixel[i] != want[i] || img.paints[i] != 1;
    EXPECT_EQ(wrong, 0);
}

TEST(TerminalRun, AHugeTerminalGetsAPictureOfBoundedSize) {
    // 200 x 100 cells said to be 65535 pixels square: the picture stops at
    // 4096 pixels across, 2560 down.
    const pty_result r = run_in_terminal(child_of({"sixel", nullptr, 4}),
                                         pty_size{200, 100, 65535, 65535}, typist(sixel_done, "x"));
    expect_terminal_put_back(r);
    EXPECT_EQ(r.status, 0);
    const sixel_image img = decode_sixel(last_picture(r.output));
    ASSERT_TRUE(img.complete);
    EXPECT_EQ(img.width, 4096);
    EXPECT_EQ(img.height, 2560);
}

TEST(TerminalRun, KittyPictureOf640ModeWithTallPixels) {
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
    EXPECT_EQ(png.index, enlarged_busy(640, 736, 460));
}

TEST(TerminalRun, BlocksPictureFitsTheCellsAndKeepsTheFrame) {
    // Half blocks of 10 by 20 cells are square: 80 x 48 of them hold
    // 76 x 48 at 16:10, two columns in.
    for (const pty_size size : {pixel_terminal, pty_size{80, 24, 0, 0}}) {
        const pty_result r = run_in_terminal(child_of({"blocks", "truecolor", 4}), size,
                                             typist(blocks_done(76 * 24), "x"));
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
        // Every cell is the resampled screen.
        const auto want = resample_max(busy_screen(320), 76, 48);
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

TEST(TerminalRun, AutomaticChoiceFollowsTheTerminalsAnswers) {
    struct answer_run {
        const char* name;
        std::string answer;  // to the queries; empty: a silent terminal
        std::function<bool(const std::string&)> done;
        const char* picture_mark;
    };
    const answer_run runs[] = {
        {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c", kitty_done, "\x1b_Ga=T"},
        {"sixel", "\x1b[?62;4;22c", sixel_done, "\x1bP"},
        {"neither", "\x1b[?1;2c", blocks_done(76 * 24), "\xe2\x96\x80"},
        {"silent", "", blocks_done(76 * 24), "\xe2\x96\x80"},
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

TEST(TerminalRun, KeysArriveAsThePcReadsThem) {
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
        auto done = blocks_done(76 * 24);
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

TEST(TerminalRun, CtrlCPutsTheTerminalBack) {
    const pty_result r = run_in_terminal(child_of({"blocks", nullptr, 4}), pixel_terminal,
                                         typist(blocks_done(76 * 24), "\x03"));
    expect_terminal_put_back(r);
    EXPECT_EQ(r.status, 128 + SIGINT);
    EXPECT_EQ(r.output.find("key "), std::string::npos);
}

TEST(TerminalRun, ResetForTestPutsTheTerminalBackOnce) {
    // A session left open (no close, no end of the program) is ended by the
    // reset; a second reset finds nothing to put back.
    const pty_result r = run_in_terminal(
        [] {
            if (!terminal_view(terminal_protocols.back())->open(4)) return 1;
            views::reset_for_test();
            views::reset_for_test();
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

TEST(TerminalRun, ResizingRedrawsToTheNewSize) {
    // From 80x24 to 100x30 while the key is awaited: the picture is drawn
    // again, 100 x 60 half blocks holding 96 x 60, two columns in.
    auto state = std::make_shared<int>(0);
    const pty_result r = run_in_terminal(child_of({"blocks", nullptr, 4}), pty_size{80, 24, 0, 0},
                                         [state](const std::string& out) {
                                             pty_action a;
                                             if (*state == 0 && blocks_done(76 * 24)(out)) {
                                                 *state = 1;
                                                 a.resize = {100, 30, 0, 0};
                                             } else if (*state == 1 && blocks_done(96 * 30)(out)) {
                                                 *state = 2;
                                                 a.keys = "x";
                                             }
                                             return a;
                                         });
    expect_terminal_put_back(r);
    EXPECT_EQ(*state, 2);
    const terminal_screen t = run_terminal(last_picture(r.output), 100, 30);
    for (int row = 0; row < 30; ++row) {
        EXPECT_EQ(t.at(1, row).text, " ") << row;
        EXPECT_EQ(t.at(2, row).fg, packed(four_colors[3])) << row;
        EXPECT_EQ(t.at(97, row).bg, packed(four_colors[3])) << row;
        EXPECT_EQ(t.at(98, row).text, " ") << row;
    }
}

}  // namespace
