// The process entry: exit status, standard output, snapshot, transcript,
// and putting the terminal back on every way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <utility>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "platform/pc.h"
#include "platform/png_writer.h"
#include "platform/snapshot.h"
#include "platform/view.h"
#include "tests/support/frame_picture.h"
#include "tests/support/png_picture.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/terminal_run.h"

namespace {

using support::scratch_folder;
using support::set_pixel;

std::vector<std::string> folder_entries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(dir);
    }
    return names;
}

std::string read_whole_file(const std::string& path) {
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
            bytes.append(chunk, n);
        std::fclose(f);
    }
    return bytes;
}

// The settings a test may set, unset before and after each test.
constexpr const char* test_settings[] = {"KURVO_SNAPSHOT",       "KURVO_TRANSCRIPT",
                                         "KURVO_SNAPSHOT_SCALE", "KURVO_SNAPSHOT_PALETTE",
                                         "KURVO_CHARSET",        "KURVO_NOTES"};

class process : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("KURVO_DISPLAY", "none", 1);
        for (const char* name : test_settings) ::unsetenv(name);
    }
    void TearDown() override {
        for (const char* name : test_settings) ::unsetenv(name);
        platform::testing::reset();
    }

    static int run(void (*entry)(int, char**)) {
        char name[] = "kurvo";
        char* argv[] = {name, nullptr};
        return platform::run_program(1, argv, entry);
    }
};

TEST_F(process, exit_status) {
    EXPECT_EQ(run([](int, char**) {}), 0);
    EXPECT_EQ(run([](int, char**) { platform::exit_program(1); }), 1);
    EXPECT_EQ(run([](int, char**) { platform::exit_program(3); }), 3);
}

TEST_F(process, arguments_arrive_as_the_shell_split_them) {
    static std::vector<std::string> seen;
    seen.clear();
    char w0[] = "kurvo", w1[] = "-l", w2[] = "\"My  plot\"", w3[] = "a\tb";
    char* argv[] = {w0, w1, w2, w3, nullptr};
    platform::run_program(4, argv, [](int argc, char** args) {
        for (int i = 0; i < argc; ++i) seen.emplace_back(args[i]);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"kurvo", "-l", "\"My  plot\"", "a\tb"}));
}

TEST_F(process, text_output_reaches_standard_output_exactly_also_on_an_error_end) {
    ::testing::internal::CaptureStdout();
    int status = run([](int, char**) {
        platform::console_write("KURVO version 2.0, interface version 2.0 for IBM PC \n");
        std::string big(40000, 'b');
        platform::console_write(big);
        platform::console_printf("file %s not found\n", "x.dat");
        platform::exit_program(1);
    });
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "KURVO version 2.0, interface version 2.0 for IBM PC \n" +
                       std::string(40000, 'b') + "file x.dat not found\n");
}

TEST_F(process, graphics_mode_text_is_drawn_not_printed) {
    ::testing::internal::CaptureStdout();
    run([](int, char**) {
        platform::console_write("a");
        platform::set_video_mode(6);
        platform::console_write("invalid viewport\n");
        platform::set_video_mode(3);
        platform::console_write("b");
    });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "ab");
}

// A view that writes to the standard output itself, as a terminal view does.
constexpr platform::view writing_view{"writing",
                                      [](int16_t) { return ::write(1, "[open]", 6) == 6; },
                                      [](const platform::screen_image&) {
                                          return static_cast<int>(::write(1, "[key]", 5)) - 5 + 'k';
                                      },
                                      [] { (void)!::write(1, "[close]", 7); }};

TEST_F(process, console_text_and_a_views_own_output_keep_their_order) {
    ::testing::internal::CaptureStdout();
    run([](int, char**) {
        platform::attach_view(&writing_view);
        platform::console_write("banner\n");
        platform::set_video_mode(6);
        platform::read_key_with_echo();
        platform::set_video_mode(3);
        platform::console_write("after\n");
    });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "banner\n[open][key][close]after\n");
}

// Notes are the platform's own lines on standard error; KURVO_NOTES=off
// silences them, and nothing of them reaches the console.
TEST_F(process, notes_go_to_standard_error_unless_turned_off) {
    struct notes_case {
        const char* setting;  // nullptr: unset
        bool shown;
    };
    const notes_case cases[] = {
        {nullptr, true}, {"off", false}, {"on", true}, {"", true}, {"OFF", true}};
    for (const notes_case& c : cases) {
        if (c.setting != nullptr)
            ::setenv("KURVO_NOTES", c.setting, 1);
        else
            ::unsetenv("KURVO_NOTES");
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run([](int, char**) {
                      platform::console_write("console\n");
                      EXPECT_EQ(platform::notes_on(),
                                std::getenv("KURVO_NOTES") == nullptr ||
                                    std::string(std::getenv("KURVO_NOTES")) != "off");
                      platform::write_note("a note");
                  }),
                  0);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "console\n");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.shown ? "kurvo: a note\n" : "")
            << (c.setting != nullptr ? c.setting : "unset");
    }
    ::unsetenv("KURVO_NOTES");
}

// ----------------------------------------------------------------- charset

// The charset in use, seen from the graphics screen: the micro sign in
// UTF-8 takes one cell under utf-8 and two under cp437.
void cells_of_a_micro_sign(int, char**) {
    platform::set_video_mode(6);
    platform::console_write("µ");
    platform::exit_program(platform::testing::cursor_column());
}

TEST_F(process, charset_from_the_setting_or_else_the_locale) {
    struct charset_case {
        const char* lc_all;  // nullptr: unset
        const char* lc_ctype;
        const char* lang;
        const char* setting;  // KURVO_CHARSET
        bool utf8;
        const char* message;  // on standard error
    };
    const charset_case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, false, ""},
        {nullptr, nullptr, "C.UTF-8", nullptr, true, ""},
        {nullptr, nullptr, "en_US.utf8", nullptr, true, ""},
        {nullptr, nullptr, "de_DE.UTF-8@euro", nullptr, true, ""},
        {nullptr, nullptr, "de_DE.ISO-8859-1", nullptr, false, ""},
        {nullptr, nullptr, "C", nullptr, false, ""},
        {nullptr, nullptr, "UTF-8", nullptr, false, ""},  // a language, not a character set
        {nullptr, "C", "C.UTF-8", nullptr, false, ""},    // LC_CTYPE before LANG
        {"en_GB.UTF-8", "C", "C", nullptr, true, ""},     // LC_ALL before both
        {"", nullptr, "C.UTF-8", nullptr, true, ""},      // an empty one counts as unset
        {nullptr, nullptr, "C.UTF-8", "cp437", false, ""},
        {nullptr, nullptr, "C", "utf-8", true, ""},
        {nullptr, nullptr, "C", "UTF-8", false,
         "kurvo: unknown KURVO_CHARSET value 'UTF-8'; using cp437\n"},
        {nullptr, nullptr, "C.UTF-8", "latin1", true,
         "kurvo: unknown KURVO_CHARSET value 'latin1'; using utf-8\n"},
    };
    const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG", "KURVO_CHARSET"};
    std::vector<std::pair<std::string, std::string>> kept;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(name)) kept.emplace_back(name, value);
    for (const auto& c : cases) {
        const char* values[] = {c.lc_all, c.lc_ctype, c.lang, c.setting};
        std::string trace;
        for (int i = 0; i < 4; ++i) {
            if (values[i] != nullptr) {
                ::setenv(names[i], values[i], 1);
                trace += std::string(names[i]) + "=" + values[i] + " ";
            } else {
                ::unsetenv(names[i]);
            }
        }
        SCOPED_TRACE(trace);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run(cells_of_a_micro_sign), c.utf8 ? 1 : 2);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
    }
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) ::unsetenv(name);
    for (const auto& [name, value] : kept) ::setenv(name.c_str(), value.c_str(), 1);
}

// A character without a glyph is named in a note the first time it is
// drawn in a run; KURVO_NOTES=off silences the notes.
TEST_F(process, a_character_without_a_glyph_is_noted_once) {
    for (bool notes : {true, false}) {
        ::setenv("KURVO_CHARSET", "utf-8", 1);
        if (!notes) ::setenv("KURVO_NOTES", "off", 1);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run([](int, char**) {
                      platform::set_video_mode(4);
                      platform::console_write("☃ é ☃ 😀\xC2\x85");
                      platform::set_cursor_position(0, 5, 0);
                      platform::console_write("☃");
                  }),
                  0);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  notes ? "kurvo: U+2603 ☃ has no glyph in code page 437; drawn as ?\n"
                          "kurvo: U+1F600 😀 has no glyph in code page 437; drawn as ?\n"
                          "kurvo: U+0085 \\xc2\\x85 has no glyph in code page 437; drawn as ?\n"
                        : "");
    }
}

// ---------------------------------------------------------------- snapshot

// A picture with every colour of the mode in it, written by the plain
// reference into video memory: a diagonal, a filled corner, the last pixel,
// and a band of pixels in a scrambled order of colours.
void draw_test_picture(int16_t mode) {
    int width = support::screen_width(mode);
    int top = support::highest_color(mode);
    for (int y = 100; y < 110; ++y)
        for (int x = 0; x < width; ++x) set_pixel(mode, x, y, (x * 7 + y * 13 + x / 5) % (top + 1));
    for (int y = 0; y < 200; ++y) set_pixel(mode, y * width / 200, y, 1 + y % top);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x) set_pixel(mode, x, y, top);
    set_pixel(mode, width - 1, 199, top);
}

struct snapshot_case {
    int16_t mode;
    int width;
    int bit_depth;
    std::vector<uint32_t> palette;  // 0xRRGGBB
};

const snapshot_case snapshot_cases[] = {
    {4, 320, 2, {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF}},
    {5, 320, 2, {0x000000, 0x55FFFF, 0xFF5555, 0xFFFFFF}},
    {6, 640, 1, {0x000000, 0xFFFFFF}},
};

uint32_t rgb_of(platform::rgb c) {
    return static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
}

// The size of the picture: scale times 640 x 400 in every mode, or the
// device's own pixels.
struct picture_size {
    int width, height;
};
picture_size snapshot_size(const snapshot_case& c, int scale) {
    if (scale == platform::device_pixels) return {c.width, 200};
    return {640 * scale, 400 * scale};
}

int16_t snapshot_mode = 0;

// The picture read back is the device picture, each device pixel a block
// of the file's pixels: pixel (x, y) of the file shows device pixel
// (x * device width / width, y * 200 / height). The palette indices are the
// pixel values whatever the palette.
void check_snapshot_pixels(const snapshot_case& c, const support::png_picture& picture, int scale) {
    const picture_size size = snapshot_size(c, scale);
    ASSERT_EQ(picture.width, size.width) << "mode " << c.mode << " scale " << scale;
    ASSERT_EQ(picture.height, size.height) << "mode " << c.mode << " scale " << scale;
    EXPECT_EQ(picture.bit_depth, c.bit_depth);
    EXPECT_TRUE(picture.paletted);
    // The expected picture, drawn again into a clean buffer.
    platform::testing::reset();
    platform::set_video_mode(c.mode);
    draw_test_picture(c.mode);
    int wrong = 0;
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            wrong += picture.at(x, y) !=
                     support::pixel(c.mode, x * c.width / size.width, y * 200 / size.height);
    EXPECT_EQ(wrong, 0) << "mode " << c.mode << " scale " << scale;
}

void check_snapshot(const snapshot_case& c, const std::string& path, int scale = 1) {
    support::png_picture picture = support::read_png(path);
    ASSERT_TRUE(picture.ok) << path;
    ASSERT_EQ(picture.palette.size(), c.palette.size());
    for (std::size_t i = 0; i < c.palette.size(); ++i)
        EXPECT_EQ(rgb_of(picture.palette[i]), c.palette[i]) << "mode " << c.mode << " colour " << i;
    // Only the device's own pixels say their shape: twice as tall as wide
    // in the 640-pixel mode (2 across to 1 down), square in the others.
    const bool device = scale == platform::device_pixels;
    EXPECT_EQ(picture.has_pixel_shape, device) << "mode " << c.mode << " scale " << scale;
    if (device) {
        EXPECT_EQ(picture.pixels_per_unit_x, c.width == 640 ? 2u : 1u);
        EXPECT_EQ(picture.pixels_per_unit_y, 1u);
        EXPECT_EQ(picture.pixel_unit, 0) << "the unit unknown: an aspect ratio only";
    }
    check_snapshot_pixels(c, picture, scale);
}

// Draws the test picture in snapshot_mode and ends in graphics mode.
void draw_and_end(int, char**) {
    platform::set_video_mode(snapshot_mode);
    draw_test_picture(snapshot_mode);
}

TEST_F(process, snapshot_at_exit_in_graphics_mode) {
    for (const auto& c : snapshot_cases) {
        std::string folder = scratch_folder();
        std::string path = folder + "/plot.png";
        ::setenv("KURVO_SNAPSHOT", path.c_str(), 1);
        snapshot_mode = c.mode;
        EXPECT_EQ(run(draw_and_end), 0);
        check_snapshot(c, path);
        EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"plot.png"})
            << "no file left over";
    }
}

// Every size the setting asks for, in every mode: unset, empty and 1 the
// display proportions at 640 x 400, 2 to 8 whole multiples of it, device one
// file pixel a device pixel.
TEST_F(process, snapshot_scale_gives_display_proportions_or_device_pixels) {
    struct scale_case {
        const char* setting;  // nullptr: unset
        int scale;            // what it gives: a multiple, or platform::device_pixels
        bool every_mode;      // false: the 640-pixel mode and mode 4 only
    };
    const scale_case cases[] = {
        {nullptr, 1, true},
        {"", 1, true},
        {"1", 1, true},
        {"2", 2, true},
        {"3", 3, true},
        {"8", 8, false},
        {"device", platform::device_pixels, true},
    };
    for (const auto& s : cases) {
        for (const auto& c : snapshot_cases) {
            if (!s.every_mode && c.mode == 5) continue;
            SCOPED_TRACE(std::string("KURVO_SNAPSHOT_SCALE=") +
                         (s.setting != nullptr ? s.setting : "(unset)"));
            const std::string path = scratch_folder() + "/plot.png";
            ::setenv("KURVO_SNAPSHOT", path.c_str(), 1);
            if (s.setting != nullptr)
                ::setenv("KURVO_SNAPSHOT_SCALE", s.setting, 1);
            else
                ::unsetenv("KURVO_SNAPSHOT_SCALE");
            snapshot_mode = c.mode;
            ::testing::internal::CaptureStderr();
            EXPECT_EQ(run(draw_and_end), 0);
            EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
            check_snapshot(c, path, s.scale);
        }
    }
}

// WCAG's contrast ratio of a colour against white: (1 + 0.05) over the
// colour's relative luminance + 0.05.
double contrast_with_white(platform::rgb c) {
    auto linear = [](uint8_t v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    const double luminance = 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
    return 1.05 / (luminance + 0.05);
}

// Which channels of a colour are its strongest, as a hue's signature:
// light cyan and a dark cyan both have green and blue above red.
int strongest_channels(platform::rgb c) {
    const int most = std::max({c.r, c.g, c.b});
    return (c.r == most ? 4 : 0) | (c.g == most ? 2 : 0) | (c.b == most ? 1 : 0);
}

TEST_F(process, print_palette_is_for_white_paper) {
    for (const char* scale : {"1", "device"}) {
        for (const auto& c : snapshot_cases) {
            SCOPED_TRACE(std::string("mode ") + std::to_string(c.mode) + ", scale " + scale);
            const std::string path = scratch_folder() + "/plot.png";
            ::setenv("KURVO_SNAPSHOT", path.c_str(), 1);
            ::setenv("KURVO_SNAPSHOT_PALETTE", "print", 1);
            ::setenv("KURVO_SNAPSHOT_SCALE", scale, 1);
            snapshot_mode = c.mode;
            EXPECT_EQ(run(draw_and_end), 0);
            const support::png_picture picture = support::read_png(path);
            ASSERT_TRUE(picture.ok);
            ASSERT_EQ(picture.palette.size(), c.palette.size());
            const std::size_t top = c.palette.size() - 1;
            EXPECT_EQ(rgb_of(picture.palette[0]), 0xFFFFFFu) << "the background is the paper";
            EXPECT_EQ(rgb_of(picture.palette[top]), 0x000000u) << "text and frame are black";
            for (std::size_t i = 1; i < top; ++i) {
                const platform::rgb screen{static_cast<uint8_t>(c.palette[i] >> 16),
                                           static_cast<uint8_t>(c.palette[i] >> 8),
                                           static_cast<uint8_t>(c.palette[i])};
                const platform::rgb paper = picture.palette[i];
                EXPECT_GE(contrast_with_white(paper), 4.0) << "colour " << i << " reads on white";
                EXPECT_EQ(strongest_channels(paper), strongest_channels(screen))
                    << "colour " << i << " keeps its hue";
                EXPECT_GT(std::max({paper.r, paper.g, paper.b}), 0x60) << "and is not black";
            }
            check_snapshot_pixels(c, picture, std::string(scale) == "device" ? 0 : 1);
        }
    }
}

// A value the setting does not know is named on standard error and the
// default taken; the run goes on and succeeds.
TEST_F(process, unknown_snapshot_setting_values_are_reported_and_the_default_used) {
    struct bad_case {
        const char* name;
        const char* value;
        const char* message;
    };
    const bad_case cases[] = {
        {"KURVO_SNAPSHOT_SCALE", "0", "kurvo: unknown KURVO_SNAPSHOT_SCALE value '0'; using 1\n"},
        {"KURVO_SNAPSHOT_SCALE", "9", "kurvo: unknown KURVO_SNAPSHOT_SCALE value '9'; using 1\n"},
        {"KURVO_SNAPSHOT_SCALE", "2.5",
         "kurvo: unknown KURVO_SNAPSHOT_SCALE value '2.5'; using 1\n"},
        {"KURVO_SNAPSHOT_SCALE", "Device",
         "kurvo: unknown KURVO_SNAPSHOT_SCALE value 'Device'; using 1\n"},
        {"KURVO_SNAPSHOT_SCALE", " 2", "kurvo: unknown KURVO_SNAPSHOT_SCALE value ' 2'; using 1\n"},
        {"KURVO_SNAPSHOT_SCALE", "\x1b[2J",
         "kurvo: unknown KURVO_SNAPSHOT_SCALE value '\\x1b[2J'; using 1\n"},
        {"KURVO_SNAPSHOT_PALETTE", "paper",
         "kurvo: unknown KURVO_SNAPSHOT_PALETTE value 'paper'; using screen\n"},
    };
    const snapshot_case& c = snapshot_cases[2];
    for (const auto& b : cases) {
        SCOPED_TRACE(b.value);
        const std::string path = scratch_folder() + "/plot.png";
        ::setenv("KURVO_SNAPSHOT", path.c_str(), 1);
        ::setenv(b.name, b.value, 1);
        ::setenv("KURVO_NOTES", "off", 1);  // not a note: it is shown all the same
        snapshot_mode = c.mode;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run(draw_and_end), 0);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), b.message);
        check_snapshot(c, path);
        ::unsetenv(b.name);
        ::unsetenv("KURVO_NOTES");
    }
}

TEST_F(process, snapshot_when_text_mode_returns_before_the_screen_is_cleared) {
    const snapshot_case& c = snapshot_cases[0];
    std::string path = scratch_folder() + "/plot.png";
    ::setenv("KURVO_SNAPSHOT", path.c_str(), 1);
    EXPECT_EQ(run([](int, char**) {
                  platform::set_video_mode(4);
                  draw_test_picture(4);
                  platform::set_video_mode(3);
                  platform::console_write("after");
              }),
              0);
    check_snapshot(c, path);
}

// A view that shows nothing and answers every key wait with the key k.
constexpr platform::view key_view{"k", [](int16_t) { return true; },
                                  [](const platform::screen_image&) { return int{'k'}; }, [] {}};

// The snapshot is the picture the person saw while the key was awaited: the
// key's echo, drawn into the top left cell afterwards, is on the emulated
// screen and in the transcript, but not in the snapshot, whichever key it
// was.
TEST_F(process, the_snapshot_is_the_screen_at_the_key_wait_before_the_echo) {
    static bool echo_drawn;
    const snapshot_case& c = snapshot_cases[0];
    std::string folder = scratch_folder();
    std::string path = folder + "/plot.png";
    ::setenv("KURVO_SNAPSHOT", path.c_str(), 1);
    ::setenv("KURVO_TRANSCRIPT", (folder + "/run.txt").c_str(), 1);
    echo_drawn = false;
    EXPECT_EQ(run([](int, char**) {
                  platform::set_video_mode(4);
                  draw_test_picture(4);
                  platform::attach_view(&key_view);
                  std::vector<int> cell;
                  for (int y = 0; y < 8; ++y)
                      for (int x = 0; x < 8; ++x) cell.push_back(support::pixel(4, x, y));
                  EXPECT_EQ(platform::read_key_with_echo(), 'k');
                  for (int y = 0; y < 8; ++y)
                      for (int x = 0; x < 8; ++x)
                          echo_drawn |=
                              cell[static_cast<std::size_t>(y * 8 + x)] != support::pixel(4, x, y);
                  platform::set_video_mode(3);
              }),
              0);
    EXPECT_TRUE(echo_drawn);
    EXPECT_EQ(read_whole_file(folder + "/run.txt"), "k");
    check_snapshot(c, path);
}

TEST_F(process, no_snapshot_without_graphics_mode) {
    std::string folder = scratch_folder();
    ::setenv("KURVO_SNAPSHOT", (folder + "/plot.png").c_str(), 1);
    EXPECT_EQ(run([](int, char**) { platform::console_write("usage\n"); }), 0);
    EXPECT_TRUE(folder_entries(folder).empty());
}

TEST_F(process, a_snapshot_that_cannot_be_written_is_reported_and_fails_the_run) {
    struct failing_case {
        const char* name;
        void (*entry)(int, char**);
        int status;
    };
    const failing_case cases[] = {
        {"normal end", [](int, char**) { platform::set_video_mode(6); }, 1},
        {"mode set back to text",
         [](int, char**) {
             platform::set_video_mode(6);
             platform::set_video_mode(3);
             platform::console_write("done\n");
         },
         1},
        {"an error end keeps its status",
         [](int, char**) {
             platform::set_video_mode(6);
             platform::exit_program(2);
         },
         2},
    };
    for (const auto& c : cases) {
        std::string folder = scratch_folder();
        std::string path = folder + "/missing/plot.png";
        ::setenv("KURVO_SNAPSHOT", path.c_str(), 1);
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        int status = run(c.entry);
        std::string out = ::testing::internal::GetCapturedStdout();
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_EQ(err, "kurvo: cannot write snapshot " + path + ": No such file or directory\n")
            << c.name;
        if (c.entry == cases[1].entry) {
            EXPECT_EQ(out, "done\n") << "the run went on";
        }
    }
}

TEST_F(process, a_snapshot_over_a_folder_leaves_no_partial_file) {
    std::string folder = scratch_folder();
    std::string path = folder + "/plot.png";
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    ::setenv("KURVO_SNAPSHOT", path.c_str(), 1);
    ::testing::internal::CaptureStderr();
    int status = run([](int, char**) { platform::set_video_mode(4); });
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err.rfind("kurvo: cannot write snapshot " + path + ": ", 0), 0u) << err;
    EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"plot.png"}) << "no temporary left";
}

TEST_F(process, transcript_holds_every_console_byte_in_order) {
    std::string path = scratch_folder() + "/run.txt";
    ::setenv("KURVO_TRANSCRIPT", path.c_str(), 1);
    ::testing::internal::CaptureStdout();
    int status = run([](int, char**) {
        platform::console_write("KURVO \n ");
        platform::set_video_mode(6);
        platform::console_printf("%s\n", "invalid window");
        platform::console_output('7');
        platform::attach_view(&key_view);
        platform::read_key_with_echo();
        platform::set_video_mode(3);
        platform::console_write("bye\n");
    });
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_whole_file(path), "KURVO \n invalid window\n7kbye\n");
}

TEST_F(process, a_transcript_that_cannot_be_written_is_reported) {
    std::string path = scratch_folder() + "/no/run.txt";
    ::setenv("KURVO_TRANSCRIPT", path.c_str(), 1);
    ::testing::internal::CaptureStderr();
    int status = run([](int, char**) {});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "kurvo: cannot write transcript " + path + ": No such file or directory\n");
    EXPECT_EQ(status, 1);
}

// --------------------------------------------------------- terminal restore

int restored = 0;
void count_restore() { ++restored; }

TEST_F(process, terminal_restorers_run_once_on_every_way_out) {
    struct end_case {
        const char* name;
        void (*entry)(int, char**);
    };
    const end_case cases[] = {
        {"normal end", [](int, char**) { platform::add_terminal_restorer(count_restore); }},
        {"error end",
         [](int, char**) {
             platform::add_terminal_restorer(count_restore);
             platform::add_terminal_restorer(count_restore);
             platform::exit_program(1);
         }},
    };
    for (const auto& c : cases) {
        restored = 0;
        run(c.entry);
        EXPECT_EQ(restored, 1) << c.name;
    }
    restored = 0;
    EXPECT_THROW(run([](int, char**) {
                     platform::add_terminal_restorer(count_restore);
                     throw std::runtime_error("unexpected");
                 }),
                 std::runtime_error);
    EXPECT_EQ(restored, 1) << "an unexpected exception";
}

void say_restored() { (void)!::write(2, "restored\n", 9); }

// Distinct restorers, more of them than there is room for.
template <int n>
void numbered_restorer() {}

template <int... n>
void register_restorers(std::integer_sequence<int, n...>) {
    (platform::add_terminal_restorer(numbered_restorer<n>), ...);
}

TEST(process_restorers, registering_more_restorers_than_there_is_room_for_stops_the_program) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            platform::testing::reset();
            platform::add_terminal_restorer(say_restored);
            register_restorers(std::make_integer_sequence<int, platform::max_terminal_restorers>());
        },
        "kurvo: internal error: too many terminal restorers\nrestored\n");
}

int raised_signal = 0;

void run_until_signal() {
    char name[] = "kurvo";
    char* argv[] = {name, nullptr};
    ::setenv("KURVO_DISPLAY", "none", 1);
    platform::run_program(1, argv, [](int, char**) {
        platform::add_terminal_restorer(say_restored);
        std::raise(raised_signal);
    });
}

TEST(process_signals, a_signal_restores_the_terminal_and_ends_the_program) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU,
                              SIGVTALRM, SIGPROF}) {
        raised_signal = signal_number;
        EXPECT_EXIT(run_until_signal(), ::testing::KilledBySignal(signal_number), "restored")
            << "signal " << signal_number;
    }
}

// A reader that went away and a file grown past its size limit are errors
// where they are written, not the end of the run; after the run the
// signals are as they were.
void run_raising_pipe_and_file_size() {
    char name[] = "kurvo";
    char* argv[] = {name, nullptr};
    ::setenv("KURVO_DISPLAY", "none", 1);
    std::signal(SIGPIPE, SIG_DFL);
    std::signal(SIGXFSZ, SIG_DFL);
    const int status = platform::run_program(1, argv, [](int, char**) {
        std::raise(SIGPIPE);
        std::raise(SIGXFSZ);
    });
    struct sigaction pipe_action {};
    ::sigaction(SIGPIPE, nullptr, &pipe_action);
    std::exit(status == 0 && pipe_action.sa_handler == SIG_DFL ? 7 : 8);
}

TEST(process_signals, sigpipe_and_sigxfsz_do_not_end_the_run) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_raising_pipe_and_file_size(), ::testing::ExitedWithCode(7), "");
}

// The program run in a child process whose standard streams the setup
// arranges; what it writes to the standard output comes back.
struct child_result {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
};

child_result run_in_child(void (*setup)(), void (*entry)(int, char**)) {
    child_result result;
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return result;
    std::fflush(stdout);
    pid_t child = ::fork();
    if (child == 0) {
        ::alarm(20);  // a safety net only
        ::close(pipe_fds[0]);
        ::dup2(pipe_fds[1], STDOUT_FILENO);
        ::setenv("KURVO_DISPLAY", "none", 1);
        ::unsetenv("KURVO_SNAPSHOT");
        ::unsetenv("KURVO_TRANSCRIPT");
        setup();
        char name[] = "kurvo";
        char* argv[] = {name, nullptr};
        ::_exit(platform::run_program(1, argv, entry));
    }
    ::close(pipe_fds[1]);
    char chunk[256];
    for (ssize_t n; (n = ::read(pipe_fds[0], chunk, sizeof chunk)) > 0;) {
        result.out.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) == child) {
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return result;
}

void key_then_status(int, char**) {
    platform::console_write("press: ");
    int key = platform::read_key_with_echo();
    platform::exit_program(key < 0 ? 100 : 101);
}

TEST(process_keyboard, a_key_wait_at_the_end_of_input_or_without_input_returns_at_once) {
    struct input_case {
        const char* name;
        void (*setup)();
    };
    const input_case cases[] = {
        {"empty standard input", [] { ::dup2(::open("/dev/null", O_RDONLY), STDIN_FILENO); }},
        {"no standard input", [] { ::close(STDIN_FILENO); }},
    };
    for (const auto& c : cases) {
        child_result result = run_in_child(c.setup, key_then_status);
        EXPECT_EQ(result.status, 100) << c.name;
        EXPECT_EQ(result.out, "press: ") << c.name << ": nothing echoed, the prompt flushed";
    }
}

TEST(process_keyboard, without_a_terminal_the_console_device_cannot_be_opened) {
    child_result result =
        run_in_child([] { ::setsid(); },
                     [](int, char**) {
                         platform::exit_program(platform::open_file("/dev/con") == nullptr ? 0 : 1);
                     });
    EXPECT_EQ(result.status, 0);
}

// A key from a terminal is taken without Enter, echoed by the console, and
// the terminal is left as it was found. Ctrl-Z arrives as a key: it must
// not stop the program while the terminal is raw.
TEST(process_terminal, a_key_from_a_terminal_needs_no_enter_and_the_terminal_is_restored) {
    for (char key : {'k', '\x1A'}) {
        int master = -1, slave = -1;
        ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        struct termios before {};
        ASSERT_EQ(::tcgetattr(slave, &before), 0);
        ASSERT_TRUE(before.c_lflag & ICANON);
        std::fflush(stdout);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(20);  // a safety net only
            ::close(master);
            ::setsid();
            ::ioctl(slave, TIOCSCTTY, 0);  // the terminal's own session, as at a shell
            ::dup2(slave, STDIN_FILENO);
            ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
            ::setenv("KURVO_DISPLAY", "none", 1);
            ::unsetenv("KURVO_SNAPSHOT");
            ::unsetenv("KURVO_TRANSCRIPT");
            static int got;
            char name[] = "kurvo";
            char* argv[] = {name, nullptr};
            platform::run_program(1, argv,
                                  [](int, char**) { got = platform::read_key_with_echo(); });
            struct termios after {};
            ::tcgetattr(STDIN_FILENO, &after);
            bool same = after.c_lflag == before.c_lflag && after.c_cc[VMIN] == before.c_cc[VMIN] &&
                        after.c_cc[VSUSP] == before.c_cc[VSUSP];
            ::_exit(same ? got : 200);
        }
        ::close(slave);
        // The key is typed once the program waits for it with the terminal
        // raw, as a person would type it.
        struct termios now {};
        for (int tries = 0; tries < 20000; ++tries) {
            if (::tcgetattr(master, &now) == 0 && !(now.c_lflag & ICANON)) break;
            ::usleep(500);
        }
        EXPECT_FALSE(now.c_lflag & ICANON) << "the terminal was put in single-key mode";
        EXPECT_FALSE(now.c_lflag & ECHO) << "the console echoes, not the terminal";
        ASSERT_EQ(::write(master, &key, 1), 1);  // no line end
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(master);
        ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), static_cast<uint8_t>(key));
    }
}

// ------------------------------------------------------------ the terminal
//
// A run whose standard streams are a pseudo-terminal's, chosen stream by
// stream, with what the terminal showed.

enum class on_terminal : int { input = 1, output = 2, error = 4 };

// Runs entry with the chosen streams on a terminal (the others: the
// standard output on a pipe, the rest on /dev/null). When expect_before_input
// is given, the terminal (or the pipe) is awaited to show it before typed is
// typed.
support::terminal_run run_on_terminal(int streams, void (*entry)(int, char**),
                                      const char* notes_setting,
                                      const std::string& expect_before_input = "",
                                      const std::string& typed = "") {
    support::terminal_session session;
    session.child = [&](int pipe) {
        const int null_fd = ::open("/dev/null", O_RDWR);
        if (!(streams & int(on_terminal::input))) ::dup2(null_fd, STDIN_FILENO);
        if (!(streams & int(on_terminal::output))) ::dup2(pipe, STDOUT_FILENO);
        if (!(streams & int(on_terminal::error))) ::dup2(null_fd, STDERR_FILENO);
        ::setenv("KURVO_DISPLAY", "none", 1);
        ::unsetenv("KURVO_SNAPSHOT");
        ::unsetenv("KURVO_TRANSCRIPT");
        if (notes_setting != nullptr)
            ::setenv("KURVO_NOTES", notes_setting, 1);
        else
            ::unsetenv("KURVO_NOTES");
        char name[] = "kurvo";
        char* argv[] = {name, nullptr};
        return platform::run_program(1, argv, entry);
    };
    session.expected = expect_before_input;
    session.expected_on_pipe = !(streams & int(on_terminal::output));
    session.typed = typed;
    return support::run_at_terminal(session);
}

// Text-mode console output is written before the program waits for a
// person to type: the prompt shows at once, not at the end of the run.
TEST(process_terminal, console_output_shows_before_a_read_from_the_terminal) {
    const support::terminal_run r = run_on_terminal(
        int(on_terminal::input),
        [](int, char**) {
            platform::console_write("points, please: ");
            char line[32];
            platform::exit_program(platform::read_line(platform::standard_input(), line, 32));
        },
        nullptr, "points, please: ", "1 2\n");
    EXPECT_EQ(r.before_typing, "points, please: ") << "shown only: " << r.piped;
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.piped, "points, please: ") << "a pipe gets the console bytes exactly";
}

// At the end of a run on a terminal, a console line left open is ended, so
// that the shell's prompt begins a line of its own; a note written while the
// line is open begins a line of its own and ends it. On a pipe the bytes
// stay exactly the console's.
TEST(process_terminal, an_open_console_line_is_ended_on_the_terminal_only) {
    struct end_case {
        const char* name;
        int streams;
        const char* notes;
        void (*entry)(int, char**);
        const char* shown;
        const char* piped;
    };
    const end_case cases[] = {
        {"open line", int(on_terminal::output), nullptr,
         [](int, char**) { platform::console_write("banner \n "); }, "banner \r\n \r\n", ""},
        {"ended line", int(on_terminal::output), nullptr,
         [](int, char**) { platform::console_write("done\n"); }, "done\r\n", ""},
        {"open line on a pipe", int(on_terminal::error), nullptr,
         [](int, char**) { platform::console_write("banner \n "); }, "", "banner \n "},
        {"a note after an open line", int(on_terminal::output) | int(on_terminal::error), nullptr,
         [](int, char**) {
             platform::console_write("abc");
             platform::write_note("n");
             platform::console_write("de");
         },
         "abc\r\nkurvo: n\r\nde\r\n", ""},
        {"a note after an ended line", int(on_terminal::output) | int(on_terminal::error), nullptr,
         [](int, char**) {
             platform::console_write("abc\n");
             platform::write_note("n");
         },
         "abc\r\nkurvo: n\r\n", ""},
        {"notes off", int(on_terminal::output) | int(on_terminal::error), "off",
         [](int, char**) {
             platform::console_write("abc");
             platform::write_note("n");
         },
         "abc\r\n", ""},
    };
    for (const end_case& c : cases) {
        const support::terminal_run r = run_on_terminal(c.streams, c.entry, c.notes);
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.shown, c.shown) << c.name;
        EXPECT_EQ(r.piped, c.piped) << c.name;
    }
}

}  // namespace
