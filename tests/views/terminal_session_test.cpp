// The terminal views: their picture streams decoded back to pixels, the
// terminal's answers, the choice of view, and whole runs in a
// pseudo-terminal (queries answered, keys typed, the terminal put back).
#include "views/terminal_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/pc.h"
#include "views/fitting.h"
#include "views/views.h"
#include "tests/views/test_support.h"

namespace {

using namespace platform;
using namespace views;
using namespace view_test;

// ------------------------------------------------------------------ sixel

struct picture_case {
    const char* name;
    int width, height, colors;
    int (*index)(int x, int y);
};

const picture_case picture_cases[] = {
    {"random four colours, height not a multiple of six", 37, 13, 4,
     [](int x, int y) { return (x * 7 + y * 13 + x * y) % 4; }},
    {"one colour everywhere (long runs)", 200, 12, 4, [](int, int) { return 2; }},
    {"background only", 50, 6, 4, [](int, int) { return 0; }},
    {"two colours, 640 wide", 640, 20, 2, [](int x, int y) { return (x / 3 + y) % 2; }},
    {"a single column", 1, 17, 4, [](int, int y) { return y % 4; }},
    {"a single row", 29, 1, 4, [](int x, int) { return x % 4; }},
    {"runs of three and four", 24, 7, 4, [](int x, int) { return (x / 3) % 2 + (x / 4) % 2; }},
};

struct indexed {
    std::vector<uint8_t> index;
    std::array<rgb, 4> palette;
};

indexed make_picture(const picture_case& c) {
    indexed p{std::vector<uint8_t>(static_cast<size_t>(c.width) * c.height),
              c.colors == 2 ? two_colors : four_colors};
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            p.index[static_cast<size_t>(y) * c.width + x] = static_cast<uint8_t>(c.index(x, y));
    return p;
}

TEST(SixelStream, DecodesToTheSamePixelsEachPaintedOnce) {
    for (const auto& c : picture_cases) {
        SCOPED_TRACE(c.name);
        const indexed p = make_picture(c);
        const std::string stream = encode_sixel({p.index, c.width, c.height}, p.palette, c.colors);
        const sixel_image img = decode_sixel(stream);
        ASSERT_TRUE(img.complete);
        EXPECT_EQ(img.width, c.width);
        EXPECT_EQ(img.height, c.height);
        EXPECT_EQ(img.aspect_numerator, 1);  // square pixels
        EXPECT_EQ(img.aspect_denominator, 1);
        EXPECT_EQ(img.background_mode, 1);  // zero bits leave pixels alone
        EXPECT_EQ(img.outside, 0);
        for (size_t i = 0; i < p.index.size(); ++i) {
            ASSERT_EQ(img.paints[i], 1) << "pixel " << i;
            ASSERT_EQ(img.pixel[i], p.index[i]) << "pixel " << i;
        }
        for (int r = 0; r < c.colors; ++r) {
            const rgb want = p.palette[static_cast<size_t>(r)];
            const rgb got = img.registers[static_cast<size_t>(r)];
            // Sixel colours are whole percentages: within 1.5 of 255.
            EXPECT_LE(std::abs(got.r - want.r), 2) << "register " << r;
            EXPECT_LE(std::abs(got.g - want.g), 2) << "register " << r;
            EXPECT_LE(std::abs(got.b - want.b), 2) << "register " << r;
        }
    }
}

TEST(SixelStream, RunsAreCodedCompactly) {
    // 640 pixels of one colour in one band: one run, not 640 characters.
    const std::vector<uint8_t> index(640 * 6, 1);
    const std::string stream = encode_sixel({index, 640, 6}, two_colors, 2);
    EXPECT_NE(stream.find("!640~"), std::string::npos) << stream;
    EXPECT_LT(stream.size(), 80u);
}

// ------------------------------------------------------------------ kitty

TEST(KittyStream, DecodesToTheSamePixelsInTheAdapterPalette) {
    for (const auto& c : picture_cases) {
        SCOPED_TRACE(c.name);
        const indexed p = make_picture(c);
        const std::string stream = encode_kitty({p.index, c.width, c.height}, p.palette, c.colors);
        const png_picture png = decode_kitty(stream);
        ASSERT_TRUE(png.ok);
        EXPECT_EQ(png.width, c.width);
        EXPECT_EQ(png.height, c.height);
        EXPECT_TRUE(png.paletted);
        EXPECT_EQ(png.bit_depth, c.colors == 2 ? 1 : 2);
        ASSERT_EQ(png.palette.size(), static_cast<size_t>(c.colors));
        for (int i = 0; i < c.colors; ++i)
            EXPECT_TRUE(
                same_color(png.palette[static_cast<size_t>(i)], p.palette[static_cast<size_t>(i)]))
                << "entry " << i;
        EXPECT_EQ(png.index, p.index);
    }
}

TEST(KittyStream, ChunksAreWithinTheProtocolsLimits) {
    // A noisy picture, so that the image takes several chunks.
    std::mt19937 random(1);
    std::vector<uint8_t> index(400 * 300);
    for (auto& i : index) i = static_cast<uint8_t>(random() % 4);
    const std::string stream = encode_kitty({index, 400, 300}, four_colors, 4);
    const auto commands = kitty_commands(stream);
    ASSERT_GE(commands.size(), 3u);
    // Earlier images go first, without an answer.
    EXPECT_NE(commands[0].keys.find("a=d"), std::string::npos);
    EXPECT_NE(commands[0].keys.find("q=2"), std::string::npos);
    const std::string& first = commands[1].keys;
    for (const char* key : {"a=T", "f=100", "C=1", "q=2", "m=1"})
        EXPECT_NE(first.find(key), std::string::npos) << key << " in " << first;
    for (size_t i = 1; i < commands.size(); ++i) {
        const bool last = i + 1 == commands.size();
        EXPECT_LE(commands[i].payload.size(), 4096u);
        if (!last) {
            EXPECT_EQ(commands[i].payload.size() % 4, 0u) << "chunk " << i;
        }
        EXPECT_NE(commands[i].keys.find(last ? "m=0" : "m=1"), std::string::npos) << "chunk " << i;
    }
    EXPECT_EQ(decode_kitty(stream).index, index);
}

// ----------------------------------------------------------------- blocks

TEST(BlockStream, EachCellShowsTwoPixelsInTrueColour) {
    for (const auto& c : picture_cases) {
        if (c.width > 200) continue;
        SCOPED_TRACE(c.name);
        const indexed p = make_picture(c);
        const int left = 3, top = 2;
        const std::string stream =
            encode_blocks({p.index, c.width, c.height}, p.palette, true, left, top);
        const terminal_screen t = run_terminal(stream, left + c.width + 2, top + c.height / 2 + 3);
        for (int row = 0; row < (c.height + 1) / 2; ++row)
            for (int x = 0; x < c.width; ++x) {
                const terminal_cell& cell = t.at(left + x, top + row);
                ASSERT_EQ(cell.text, "\xe2\x96\x80") << x << "," << row;
                const int upper = p.index[static_cast<size_t>(2 * row) * c.width + x];
                // Below an odd last row is the background colour.
                const int lower = 2 * row + 1 < c.height
                                      ? p.index[static_cast<size_t>(2 * row + 1) * c.width + x]
                                      : 0;
                ASSERT_EQ(cell.fg, packed(p.palette[static_cast<size_t>(upper)]))
                    << x << "," << row;
                ASSERT_EQ(cell.bg, packed(p.palette[static_cast<size_t>(lower)]))
                    << x << "," << row;
            }
        // Nothing left of or above the picture, and colours end with each row.
        EXPECT_EQ(t.at(left - 1, top).text, " ");
        EXPECT_EQ(t.at(left, top - 1).text, " ");
        EXPECT_NE(stream.rfind("\x1b[0m"), std::string::npos);
        EXPECT_EQ(stream.substr(stream.size() - 4), "\x1b[0m");
    }
}

TEST(BlockStream, Uses256ColoursWhenTrueColourIsNotAnnounced) {
    // The four colours' nearest entries of the xterm palette.
    constexpr int expected[4] = {16, 87, 207, 231};
    const std::vector<uint8_t> index{0, 1, 2, 3, 3, 2, 1, 0};
    const std::string stream = encode_blocks({index, 4, 2}, four_colors, false, 0, 0);
    EXPECT_EQ(stream.find("38;2;"), std::string::npos);
    const terminal_screen t = run_terminal(stream, 4, 1);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(t.at(x, 0).fg, packed(xterm_color(expected[index[static_cast<size_t>(x)]])));
        EXPECT_EQ(t.at(x, 0).bg, packed(xterm_color(expected[index[static_cast<size_t>(4 + x)]])));
    }
}

TEST(BlockStream, NearestXterm256Colours) {
    struct color_case {
        rgb color;
        int index;
    };
    constexpr color_case cases[] = {
        {{0, 0, 0}, 16},          {{255, 255, 255}, 231},    {{0xAA, 0, 0}, 124},
        {{0x55, 0xFF, 0x55}, 83}, {{0x55, 0xFF, 0xFF}, 87},  {{0xFF, 0x55, 0xFF}, 207},
        {{128, 128, 128}, 244},   {{0x55, 0x55, 0x55}, 240}, {{8, 8, 8}, 232},
        {{238, 238, 238}, 255},   {{0xAA, 0xAA, 0xAA}, 248},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xterm256_index(c.color), c.index)
            << int{c.color.r} << "," << int{c.color.g} << "," << int{c.color.b};
}

// ---------------------------------------------------------------- answers

TEST(TerminalAnswers, ReadsKittySixelAndPixelSize) {
    struct answer_case {
        const char* bytes;
        bool kitty, attributes, sixel;
        int pixel_width, pixel_height;
    };
    const answer_case cases[] = {
        {"", false, false, false, 0, 0},
        {"\x1b[?62;4;22c", false, true, true, 0, 0},
        {"\x1b[?62;22c", false, true, false, 0, 0},
        {"\x1b[?1;2c", false, true, false, 0, 0},  // tmux, a VT100
        {"\x1b[?4;6c", false, true, false, 0, 0},  // 4 as the class is no sixel
        {"\x1b[?65;1;9;4c", false, true, true, 0, 0},
        {"\x1b_Gi=31;OK\x1b\\\x1b[?62;c", true, true, false, 0, 0},
        {"\x1b_Gi=31;EINVAL:bad\x1b\\\x1b[?62c", false, true, false, 0, 0},
        {"\x1b[4;480;800t\x1b[?62;4c", false, true, true, 800, 480},
        {"\x1b[4;0;0t\x1b[?62c", false, true, false, 0, 0},
        {"\x1b[?62;4", false, false, false, 0, 0},          // cut off
        {"abc\x1b[A\x1b[?64;4c", false, true, true, 0, 0},  // typed keys before
        {"\x1b_Gi=31;OK", true, false, false, 0, 0},        // cut off after OK
    };
    for (const auto& c : cases) {
        const terminal_answers a = parse_terminal_answers(c.bytes);
        SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
        EXPECT_EQ(a.kitty, c.kitty);
        EXPECT_EQ(a.attributes, c.attributes);
        EXPECT_EQ(a.sixel, c.sixel);
        EXPECT_EQ(a.pixel_width, c.pixel_width);
        EXPECT_EQ(a.pixel_height, c.pixel_height);
    }
}

// ------------------------------------------------------------ the choice

// Standard output on /dev/null and no display server named, as in CI;
// both put back afterwards.
class HeadlessProcess : public ::testing::Test {
protected:
    void SetUp() override {
        fflush(stdout);
        saved_stdout_ = ::dup(1);
        const int null_fd = ::open("/dev/null", O_WRONLY);
        ::dup2(null_fd, 1);
        ::close(null_fd);
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            if (const char* v = std::getenv(name)) saved_env_.push_back({name, v});
            ::unsetenv(name);
        }
    }
    void TearDown() override {
        fflush(stdout);
        ::dup2(saved_stdout_, 1);
        ::close(saved_stdout_);
        for (const auto& [name, value] : saved_env_) ::setenv(name.c_str(), value.c_str(), 1);
    }

private:
    int saved_stdout_ = -1;
    std::vector<std::pair<std::string, std::string>> saved_env_;
};

TEST_F(HeadlessProcess, EachSettingNamesItsView) {
    struct setting_case {
        const char* setting;
        const char* view;  // nullptr: the null view
    };
    constexpr setting_case cases[] = {
        {nullptr, nullptr},   {"", nullptr},      {"auto", nullptr},  {"none", nullptr},
        {"blocks", "blocks"}, {"sixel", "sixel"}, {"kitty", "kitty"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        const view* v = view_from_setting(c.setting);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        if (c.view == nullptr) {
            EXPECT_EQ(v, nullptr) << (c.setting ? c.setting : "(unset)");
        } else {
            ASSERT_NE(v, nullptr) << c.setting;
            EXPECT_STREQ(v->name, c.view);
        }
    }
}

TEST_F(HeadlessProcess, AnUnknownSettingIsReportedAndTakenAsAuto) {
    struct unknown_case {
        const char* setting;
        const char* message;
    };
    constexpr unknown_case cases[] = {
        {"x", "kurvo: unknown KURVO_DISPLAY value 'x'; using auto\n"},
        {"Window", "kurvo: unknown KURVO_DISPLAY value 'Window'; using auto\n"},
        // Control characters are not passed on to the terminal.
        {"a\x1b[2Jb", "kurvo: unknown KURVO_DISPLAY value 'a?[2Jb'; using auto\n"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        const view* v = view_from_setting(c.setting);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(v, nullptr);  // auto without terminal or display
    }
}

TEST_F(HeadlessProcess, AutoWithADisplayServerIsDecidedAtOpen) {
    // Naming a display server makes auto a view that tries the window when
    // graphics mode starts; nothing connects before then.
    ::setenv("DISPLAY", ":12345", 1);
    const view* v = view_from_setting("auto");
    ::unsetenv("DISPLAY");
#if KURVO_WINDOW_VIEW
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->name, "auto");
#else
    EXPECT_EQ(v, nullptr);
#endif
}

// ------------------------------------------------- runs in a terminal

// The program a terminal run executes: a line of text, graphics mode 4 or 6
// with the busy screen written into video memory by hand, one key wait,
// text mode, and the key read printed.
int16_t run_mode = 4;

void paint_busy_screen(int16_t mode) {
    const screen_image s = busy_screen(mode == 6 ? 640 : 320);
    uint8_t* fb = frame_buffer();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < s.width; ++x) {
            const uint8_t v = s.index[static_cast<size_t>(y) * s.width + x];
            if (mode == 6)
                fb[row_offset(y) + x / 8] |= static_cast<uint8_t>(v << (7 - x % 8));
            else
                fb[row_offset(y) + x / 4] |= static_cast<uint8_t>(v << (6 - 2 * (x % 4)));
        }
}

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
