// The four line drawers, reached through device.draw_line and
// device.erase_line after driver_start, against the plain reference of
// line_reference.h and the facts the drawers must satisfy.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "driver/device.h"
#include "platform/display_list.h"
#include "platform/modes.h"
#include "platform/pc.h"
#include "tests/driver/driver_fixture.h"
#include "tests/driver/line_reference.h"

namespace {

using driver_test::frame;

struct drawer_kind {
    const char* name;
    const char* graphics;  // the value of GRAPHICS that installs it
    int16_t mode;          // the mode it sets
    bool erase;
};

constexpr drawer_kind drawer_kinds[] = {
    {"draw_2bit", "4", 4, false},
    {"erase_2bit", "5", 5, true},
    {"draw_1bit", "", 6, false},
    {"erase_1bit", "6", 6, true},
};

class drawer_test : public driver_test::driver_fixture,
                    public ::testing::WithParamInterface<drawer_kind> {
protected:
    void SetUp() override {
        driver_fixture::SetUp();
        start_with_graphics(GetParam().graphics);
    }

    static int16_t mode() { return GetParam().mode; }
    static int bits() { return platform::facts_of(mode()).bits_per_pixel; }

    // The colours a drawer of this kind can be asked for; the 1-bit ones
    // ignore the colour.
    static std::vector<int16_t> colors() {
        if (bits() == 2) return {1, 2, 3};
        return {0};
    }

    static void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        const driver::line_stage entry =
            GetParam().erase ? driver::device.erase_line : driver::device.draw_line;
        entry(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
              static_cast<int16_t>(y2));
    }

    // The frame buffer as a picture.
    static frame screen() {
        frame f{mode()};
        std::memcpy(f.bytes.data(), platform::frame_buffer(), f.bytes.size());
        return f;
    }

    // Both the frame buffer and the reference start from this picture: clear
    // for a drawer, random bytes for an eraser.
    frame begin_picture() {
        if (background.bytes.empty()) {
            background = frame{mode()};
            if (GetParam().erase) {
                std::uniform_int_distribution<int> random_byte{0, 255};
                for (auto& b : background.bytes) b = static_cast<uint8_t>(random_byte(rng));
            }
        }
        std::memcpy(platform::frame_buffer(), background.bytes.data(), background.bytes.size());
        return background;
    }

    // Draws the line through the device record from each end in turn and
    // checks the buffer against the reference each time.
    void expect_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t color) {
        driver::set_color(color);
        for (bool reversed : {false, true}) {
            frame expected = begin_picture();
            expected.line(x1, y1, x2, y2, color, GetParam().erase);
            if (reversed) {
                line(x2, y2, x1, y1);
            } else {
                line(x1, y1, x2, y2);
            }
            ASSERT_TRUE(screen().bytes == expected.bytes)
                << GetParam().name << " colour " << color << " from (" << (reversed ? x2 : x1)
                << ", " << (reversed ? y2 : y1) << ") to (" << (reversed ? x1 : x2) << ", "
                << (reversed ? y1 : y2) << ")";
        }
    }

    std::mt19937 rng{20240607};
    frame background{0, {}};  // no bytes: not made yet
};

TEST_P(drawer_test, random_lines_on_the_screen_match_the_reference) {
    const int width = frame{mode()}.width();
    std::uniform_int_distribution<int32_t> x(0, width - 1), y(0, 199);
    for (int16_t color : colors()) {
        for (int i = 0; i < 300; ++i) {
            expect_line(x(rng), y(rng), x(rng), y(rng), color);
        }
    }
}

// Short lines in every direction, from every position within a byte and
// both rows of an interlaced pair: the start byte, the whole bytes and the
// tail of horizontal runs, the row steps up and down, slopes of exactly 1
// and the ties between.
TEST_P(drawer_test, short_lines_in_every_direction_match_the_reference) {
    const int16_t color = colors().back();
    for (int32_t x0 = 0; x0 < 9; ++x0) {
        for (int32_t y0 = 100; y0 < 102; ++y0) {
            for (int32_t dx = -19; dx <= 19; ++dx) {
                for (int32_t dy : {-11, -6, -5, -2, -1, 0, 1, 2, 3, 5, 6, 11}) {
                    expect_line(x0 + 40, y0, x0 + 40 + dx, y0 + dy, color);
                }
            }
        }
    }
}

TEST_P(drawer_test, lines_along_the_screen_edges_match_the_reference) {
    const int w = frame{mode()}.width();
    const int16_t color = colors().back();
    struct edge_line {
        int32_t x1, y1, x2, y2;
    };
    const edge_line lines[] = {
        {0, 0, w - 1, 0},   {0, 199, w - 1, 199}, {0, 0, 0, 199},           {w - 1, 0, w - 1, 199},
        {0, 0, w - 1, 199}, {0, 199, w - 1, 0},   {w - 1, 199, w - 1, 199}, {0, 0, 0, 0},
    };
    for (const auto& l : lines) expect_line(l.x1, l.y1, l.x2, l.y2, color);
}

// Ends anywhere in the int16 range: nothing outside the frame buffer is
// written (the sanitizer build watches the buffer's bounds), and the pixels
// that land on the screen are exactly those of the unbounded line.
TEST_P(drawer_test, lines_with_ends_off_the_screen_set_only_their_on_screen_pixels) {
    const int w = frame{mode()}.width();
    const int16_t color = colors().back();
    constexpr int32_t lo = std::numeric_limits<int16_t>::min(),
                      hi = std::numeric_limits<int16_t>::max();
    struct far_line {
        int32_t x1, y1, x2, y2;
    };
    const far_line lines[] = {
        {lo, lo, hi, hi},        {lo, hi, hi, lo},           {lo, 100, hi, 100},
        {100, lo, 100, hi},      {lo, 0, hi, 199},           {lo, 199, hi, 0},
        {0, lo, w - 1, hi},      {-1, -1, w, 200},           {-5, 100, w + 5, 100},
        {w / 2, -3, w / 2, 203}, {-300, -100, w + 300, 300}, {lo, lo, lo, lo},
        {hi, hi, hi, hi},        {-1, 0, -1, 199},           {w, 0, w, 199},
        {0, -1, w - 1, -1},      {0, 200, w - 1, 200},       {lo, -1, hi, -1},
        {-40, 30, 30, -40},      {lo, 50, 10, 50},
    };
    for (const auto& l : lines) expect_line(l.x1, l.y1, l.x2, l.y2, color);

    // Random lines: ends near the screen, and ends anywhere.
    std::uniform_int_distribution<int32_t> near_x(-w, 2 * w), near_y(-200, 400), any(lo, hi);
    for (int i = 0; i < 300; ++i)
        expect_line(near_x(rng), near_y(rng), near_x(rng), near_y(rng), color);
    for (int i = 0; i < 100; ++i) expect_line(near_x(rng), near_y(rng), any(rng), any(rng), color);
    for (int i = 0; i < 40; ++i) expect_line(any(rng), any(rng), any(rng), any(rng), color);
}

// With a display list kept, each line with a pixel on the screen is
// reported once: its ends as given, its pen, and its first and last pixel
// on the screen, named from the (x1, y1) end; a line with none is not.
TEST_P(drawer_test, lines_reach_the_display_list_with_their_first_and_last_pixel_on_the_screen) {
    const int w = frame{mode()}.width();
    const int16_t color = colors().back();
    driver::set_color(color);
    platform::testing::keep_display_list(true);
    std::uniform_int_distribution<int32_t> near_x(-w, 2 * w), near_y(-200, 400), on_x(0, w - 1),
        on_y(0, 199);
    for (int i = 0; i < 600; ++i) {
        const bool on = i % 2 == 0;
        const int32_t x1 = on ? on_x(rng) : near_x(rng), y1 = on ? on_y(rng) : near_y(rng);
        const int32_t x2 = on ? on_x(rng) : near_x(rng), y2 = on ? on_y(rng) : near_y(rng);
        std::vector<driver_test::pixel> shown;
        for (const auto& p : driver_test::reference_line(x1, y1, x2, y2))
            if (p.first >= 0 && p.first < w && p.second >= 0 && p.second < 200) shown.push_back(p);
        // The reference traces from the end with the smaller x.
        if (x2 < x1) std::reverse(shown.begin(), shown.end());
        const std::size_t before = platform::testing::current_display_list().items.size();
        line(x1, y1, x2, y2);
        const auto& items = platform::testing::current_display_list().items;
        SCOPED_TRACE(std::to_string(x1) + "," + std::to_string(y1) + " to " + std::to_string(x2) +
                     "," + std::to_string(y2));
        if (shown.empty()) {
            EXPECT_EQ(items.size(), before);
            continue;
        }
        ASSERT_EQ(items.size(), before + 1);
        const platform::drawn_item& item = items.back();
        EXPECT_EQ(item.kind,
                  GetParam().erase ? platform::drawn_kind::erase : platform::drawn_kind::line);
        EXPECT_EQ(item.colour, bits() == 2 ? color : 1);
        EXPECT_EQ(item.given,
                  (platform::device_line{static_cast<int16_t>(x1), static_cast<int16_t>(y1),
                                         static_cast<int16_t>(x2), static_cast<int16_t>(y2)}));
        EXPECT_EQ(item.drawn, (platform::device_line{static_cast<int16_t>(shown.front().first),
                                                     static_cast<int16_t>(shown.front().second),
                                                     static_cast<int16_t>(shown.back().first),
                                                     static_cast<int16_t>(shown.back().second)}));
    }
}

INSTANTIATE_TEST_SUITE_P(drawers, drawer_test, ::testing::ValuesIn(drawer_kinds),
                         [](const auto& info) { return std::string(info.param.name); });

// Reference figures for the 2-bit drawers, in mode 4.
class two_bit_test : public driver_test::driver_fixture {
protected:
    void SetUp() override {
        driver_fixture::SetUp();
        start_with_graphics("4");
    }

    static std::string picture(int w, int h) {
        frame f{4};
        std::memcpy(f.bytes.data(), platform::frame_buffer(), f.bytes.size());
        return f.picture(0, 0, w, h);
    }

    static int pixel(int x, int y) {
        frame f{4};
        std::memcpy(f.bytes.data(), platform::frame_buffer(), f.bytes.size());
        return f.get(x, y);
    }
};

TEST_F(two_bit_test, horizontal_run_from_1_to_10_sets_ten_pixels) {
    driver::set_color(3);
    driver::device.draw_line(1, 0, 10, 0);
    EXPECT_EQ(picture(16, 2),
              "0333333333300000\n"
              "0000000000000000\n");
    const uint8_t* fb = platform::frame_buffer();
    EXPECT_EQ(fb[0], 0x3F);
    EXPECT_EQ(fb[1], 0xFF);
    EXPECT_EQ(fb[2], 0xFC);
}

TEST_F(two_bit_test, vertical_line_visits_both_halves_in_turn) {
    for (bool upward : {false, true}) {
        driver::clear_screen();
        driver::set_color(2);
        if (upward) {
            driver::device.draw_line(0, 3, 0, 0);
        } else {
            driver::device.draw_line(0, 0, 0, 3);
        }
        const uint8_t* fb = platform::frame_buffer();
        std::vector<int> lit;
        for (int a = 0; a < platform::frame_buffer_size; ++a) {
            if (fb[a] != 0) {
                lit.push_back(a);
                EXPECT_EQ(fb[a], 0x80) << "byte " << a;
            }
        }
        EXPECT_EQ(lit, (std::vector<int>{0, 80, 0x2000, 0x2050}))
            << (upward ? "upward" : "downward");
    }
}

TEST_F(two_bit_test, a_line_to_its_own_start_writes_one_pixel) {
    driver::set_color(1);
    driver::device.draw_line(5, 2, 5, 2);
    EXPECT_EQ(picture(8, 4),
              "00000000\n"
              "00000000\n"
              "00000100\n"
              "00000000\n");
}

TEST_F(two_bit_test, both_directions_of_a_shallow_line_give_the_same_pixels) {
    const std::string expected =
        "000000000330\n"
        "000000033000\n"
        "000003300000\n"
        "000330000000\n"
        "033000000000\n"
        "300000000000\n";
    driver::set_color(3);
    driver::device.draw_line(10, 0, 0, 5);
    EXPECT_EQ(picture(12, 6), expected);
    driver::clear_screen();
    driver::device.draw_line(0, 5, 10, 0);
    EXPECT_EQ(picture(12, 6), expected);
}

TEST_F(two_bit_test, colour_0_changes_nothing) {
    std::vector<uint8_t> before(platform::frame_buffer_size);
    for (size_t i = 0; i < before.size(); ++i) before[i] = static_cast<uint8_t>(i * 37 + 11);
    std::memcpy(platform::frame_buffer(), before.data(), before.size());
    driver::set_color(0);
    struct segment {
        int16_t x1, y1, x2, y2;
    };
    // Long lines down to the last row: stepping a mask of colour 0 would move
    // on a byte at every pixel, past the end of the buffer.
    constexpr segment segments[] = {{0, 0, 319, 0},     {0, 199, 319, 199}, {0, 0, 319, 199},
                                    {0, 150, 319, 199}, {3, 0, 3, 199},     {319, 0, 0, 199},
                                    {0, 0, 150, 199},   {7, 7, 7, 7}};
    for (const auto& s : segments) {
        driver::device.draw_line(s.x1, s.y1, s.x2, s.y2);
        driver::device.erase_line(s.x1, s.y1, s.x2, s.y2);
    }
    EXPECT_TRUE(std::equal(before.begin(), before.end(), platform::frame_buffer()));
}

TEST_F(two_bit_test, drawn_colours_are_ored_and_erased_bit_by_bit) {
    struct colour_case {
        int16_t first, second;  // drawn over colour 0, in turn
        int16_t erase;          // then erased with this colour
        int drawn, left;        // the pixel after drawing and after erasing
    };
    constexpr colour_case cases[] = {
        {1, 2, 1, 3, 2},                   // eraser colour 1 over colour 3 leaves 2
        {1, 2, 2, 3, 1}, {2, 2, 2, 2, 0},  // the eraser undoes the drawer
        {1, 1, 1, 1, 0}, {3, 0, 3, 3, 0},
        {2, 0, 1, 2, 2},  // no bit of colour 1 to clear in colour 2
    };
    for (const auto& c : cases) {
        driver::clear_screen();
        driver::set_color(c.first);
        driver::device.draw_line(4, 1, 9, 1);
        driver::set_color(c.second);
        driver::device.draw_line(4, 1, 9, 1);
        EXPECT_EQ(pixel(6, 1), c.drawn) << c.first << " then " << c.second;
        driver::set_color(c.erase);
        driver::device.erase_line(9, 1, 4, 1);
        for (int x = 4; x <= 9; ++x) EXPECT_EQ(pixel(x, 1), c.left) << "x " << x;
        EXPECT_EQ(pixel(3, 1), 0);
        EXPECT_EQ(pixel(10, 1), 0);
    }
}

class one_bit_test : public driver_test::driver_fixture {};

// The 1-bit drawer lights pixels whatever the colour: after start-up in mode
// 6 every colour is 0.
TEST_F(one_bit_test, drawer_lights_pixels_in_colour_0) {
    start_with_graphics("6");
    driver::set_color(3);
    ASSERT_EQ(driver::device.dev_color, 0);
    driver::device.draw_line(0, 0, 11, 0);
    driver::device.draw_line(13, 1, 13, 1);
    frame f{6};
    std::memcpy(f.bytes.data(), platform::frame_buffer(), f.bytes.size());
    EXPECT_EQ(f.picture(0, 0, 16, 2),
              "############....\n"
              ".............#..\n");
    driver::device.erase_line(2, 0, 9, 0);
    std::memcpy(f.bytes.data(), platform::frame_buffer(), f.bytes.size());
    EXPECT_EQ(f.picture(0, 0, 16, 1), "##........##....\n");
}

}  // namespace
