// The snapshot a run writes: the picture at the end of graphics mode, in
// the size and colours its settings ask for, the screen as it was at the
// key wait, and the failures reported.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/snapshot.h"
#include "platform/view.h"
#include "tests/platform/process_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/folder_names.h"
#include "tests/support/frame_picture.h"
#include "tests/support/png_picture.h"
#include "tests/support/scratch_folder.h"

namespace {

class snapshot_output : public process_test::process {};

using process_test::key_view;
using support::names_in;
using support::read_file;
using support::scratch_folder;
using support::set_pixel;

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

TEST_F(snapshot_output, snapshot_at_exit_in_graphics_mode) {
    for (const auto& c : snapshot_cases) {
        std::string folder = scratch_folder();
        std::string path = folder + "/plot.png";
        ::setenv("KURVO_SNAPSHOT", path.c_str(), 1);
        snapshot_mode = c.mode;
        EXPECT_EQ(run(draw_and_end), 0);
        check_snapshot(c, path);
        EXPECT_EQ(names_in(folder), std::vector<std::string>{"plot.png"}) << "no file left over";
    }
}

// Every size the setting asks for, in every mode: unset, empty and 1 the
// display proportions at 640 x 400, 2 to 8 whole multiples of it, device one
// file pixel a device pixel.
TEST_F(snapshot_output, snapshot_scale_gives_display_proportions_or_device_pixels) {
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

TEST_F(snapshot_output, print_palette_is_for_white_paper) {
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

// A long setting's value: 100000 bytes, or on Windows about its limit of
// 32767 characters.
#ifdef _WIN32
constexpr std::size_t long_value = 32000;
#else
constexpr std::size_t long_value = 100000;
#endif

// A value the setting does not know is named on standard error and the
// default taken; the run goes on and succeeds.
TEST_F(snapshot_output, unknown_snapshot_setting_values_are_reported_and_the_default_used) {
    struct bad_case {
        const char* name;
        std::string value;
        std::string message;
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
        // A long value is shown as far as its 200th byte.
        {"KURVO_SNAPSHOT_PALETTE", std::string(long_value, 'p'),
         "kurvo: unknown KURVO_SNAPSHOT_PALETTE value '" + std::string(200, 'p') +
             "'; using screen\n"},
        {"KURVO_SNAPSHOT_SCALE", std::string(300, '7'),
         "kurvo: unknown KURVO_SNAPSHOT_SCALE value '" + std::string(200, '7') + "'; using 1\n"},
    };
    const snapshot_case& c = snapshot_cases[2];
    for (const auto& b : cases) {
        SCOPED_TRACE(b.value.substr(0, 20));
        const std::string path = scratch_folder() + "/plot.png";
        ::setenv("KURVO_SNAPSHOT", path.c_str(), 1);
        ::setenv(b.name, b.value.c_str(), 1);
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

TEST_F(snapshot_output, snapshot_when_text_mode_returns_before_the_screen_is_cleared) {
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

// was.
TEST_F(snapshot_output, the_snapshot_is_the_screen_at_the_key_wait_before_the_echo) {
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
    EXPECT_EQ(read_file(folder + "/run.txt"), "k");
    check_snapshot(c, path);
}

TEST_F(snapshot_output, no_snapshot_without_graphics_mode) {
    std::string folder = scratch_folder();
    ::setenv("KURVO_SNAPSHOT", (folder + "/plot.png").c_str(), 1);
    EXPECT_EQ(run([](int, char**) { platform::console_write("usage\n"); }), 0);
    EXPECT_TRUE(names_in(folder).empty());
}

TEST_F(snapshot_output, a_snapshot_that_cannot_be_written_is_reported_and_fails_the_run) {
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

TEST_F(snapshot_output, a_snapshot_over_a_folder_leaves_no_partial_file) {
    std::string folder = scratch_folder();
    std::string path = folder + "/plot.png";
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    ::setenv("KURVO_SNAPSHOT", path.c_str(), 1);
    ::testing::internal::CaptureStderr();
    int status = run([](int, char**) { platform::set_video_mode(4); });
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err.rfind("kurvo: cannot write snapshot " + path + ": ", 0), 0u) << err;
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"plot.png"}) << "no temporary left";
}

}  // namespace
