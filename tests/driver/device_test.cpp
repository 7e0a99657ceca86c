// The device record, driver start-up, the environment look-up and the
// colour operations.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "driver/device.h"
#include "platform/modes.h"
#include "platform/pc.h"
#include "tests/driver/driver_fixture.h"

namespace {

using driver::device;
using driver_test::driver_fixture;

class device_record_test : public driver_fixture {};

// The record at program start describes the 320-pixel modes. Its values are
// checked against what they must agree with (the screen and its cells, the
// colour fields among themselves, the masks by their bits) and a few values
// stated on their own.
TEST_F(device_record_test, describes_the_320_pixel_modes) {
    // The texts of the banner.
    EXPECT_STREQ(device.dev_name, "IBM PC");
    EXPECT_STREQ(device.dev_interface_version, "2.0");
    // 320 by 200 pixels in cells of 8 by 8: 40 columns of 25 rows of text.
    // A text's point is in the left column of its first cell, at the middle
    // of a glyph 7 rows high.
    EXPECT_EQ(device.dev_width, 320);
    EXPECT_EQ(device.dev_height, 200);
    EXPECT_EQ(device.dev_char_width, 8);
    EXPECT_EQ(device.dev_char_height, 8);
    EXPECT_EQ(device.dev_text_cols, device.dev_width / device.dev_char_width);
    EXPECT_EQ(device.dev_text_rows, device.dev_height / device.dev_char_height);
    EXPECT_EQ(device.dev_char_xoff, 0);
    EXPECT_EQ(device.dev_glyph_height, 7);
    // The picture is 0.648 units high for 1.0 unit wide.
    EXPECT_EQ(device.dev_ndc_width, 1.0);
    EXPECT_EQ(device.dev_ndc_height, 0.648);
    // Four colours, drawing in the highest; the colour bits are the colour
    // in the leftmost pixel of a byte of four.
    EXPECT_EQ(device.dev_max_color, 3);
    EXPECT_EQ(device.dev_color, device.dev_max_color);
    EXPECT_EQ(device.dev_color_bits, device.dev_color << 6);
    // Ticks are left by a move, not retraced.
    EXPECT_EQ(device.dev_retrace, 0);
    // The entries: the 2-bit drawers, text through the console, no hook.
    EXPECT_EQ(device.draw_line, &driver::draw_2bit);
    EXPECT_EQ(device.erase_line, &driver::erase_2bit);
    EXPECT_EQ(device.dev_puts, &driver::dev_puts);
    EXPECT_EQ(device.dev_putchar, &driver::dev_putchar);
    EXPECT_EQ(device.dev_style_hook, nullptr);
}

// Each level names a colour and each colour its level: a map of 0..3 onto
// itself that is its own inverse, from the darkest to the brightest.
TEST_F(device_record_test, intensity_levels_and_colours_map_onto_each_other) {
    for (int level = 0; level < 4; ++level) {
        const int16_t color = device.intensity_color[level];
        ASSERT_GE(color, 0) << level;
        ASSERT_LE(color, 3) << level;
        EXPECT_EQ(device.intensity_color[color], level) << level;
    }
    EXPECT_EQ(device.intensity_color[0], 0);
    EXPECT_EQ(device.intensity_color[1], 2);
    EXPECT_EQ(device.intensity_color[3], 3);
}

TEST_F(device_record_test, left_mask_n_has_the_leftmost_n_bits_of_a_byte_set) {
    for (int n = 0; n < 8; ++n) {
        const int16_t leftmost = static_cast<int16_t>((0xFF00 >> n) & 0xFF);
        EXPECT_EQ(device.dev_left_masks[n], leftmost) << n;
        EXPECT_EQ(device.dev_left_masks_a[n], leftmost) << n;
    }
}

// Nothing reads these words; they keep their fixed values.
TEST_F(device_record_test, the_words_that_nothing_reads) {
    EXPECT_EQ(device.dev_spare1, 1);
    EXPECT_EQ(device.dev_spare2, 0);
    EXPECT_EQ(device.dev_spare_words[0], 0);
    EXPECT_EQ(device.dev_spare_words[1], 0);
    // The keyboard's extended codes of the cursor keys.
    EXPECT_EQ(device.dev_key_up, 0x48);
    EXPECT_EQ(device.dev_key_down, 0x50);
    EXPECT_EQ(device.dev_key_left, 0x4B);
    EXPECT_EQ(device.dev_key_right, 0x4D);
    // The 21 capability words add up to 33; a few of them.
    int sum = 0;
    for (int16_t word : device.dev_caps) sum += word;
    EXPECT_EQ(std::size(device.dev_caps), 21u);
    EXPECT_EQ(sum, 33);
    EXPECT_EQ(device.dev_caps[0], 1);
    EXPECT_EQ(device.dev_caps[2], 4);
    EXPECT_EQ(device.dev_caps[11], 4);
    EXPECT_EQ(device.dev_caps[16], 8);
    EXPECT_EQ(device.dev_caps[17], 8);
}

// ------------------------------------------------------------ start-up

struct mode_case {
    const char* what;
    std::vector<std::string> environment;
    uint16_t dos_version;
    int16_t mode;
};

const mode_case mode_cases[] = {
    {"four", {"GRAPHICS=4"}, 0x31E, 4},
    {"five", {"GRAPHICS=5"}, 0x31E, 5},
    {"six", {"GRAPHICS=6"}, 0x31E, 6},
    {"lower_case_entry", {"graphics=4"}, 0x31E, 6},
    {"mixed_case_entry", {"Graphics=5"}, 0x31E, 6},
    {"trailing_space", {"GRAPHICS=4 "}, 0x31E, 6},
    {"leading_space", {"GRAPHICS= 4"}, 0x31E, 6},
    {"leading_zero", {"GRAPHICS=04"}, 0x31E, 6},
    {"forty", {"GRAPHICS=40"}, 0x31E, 6},
    {"empty", {"GRAPHICS="}, 0x31E, 6},
    {"absent", {}, 0x31E, 6},
    {"other_names_only", {"PATH=C:\\", "GRAPHIC=4", "XGRAPHICS=4", "GRAPHICSX=4"}, 0x31E, 6},
    {"after_other_entries", {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\", "GRAPHICS=5"}, 0x31E, 5},
    {"first_of_two", {"GRAPHICS=4", "GRAPHICS=5"}, 0x31E, 4},
    {"dos_2_0", {"GRAPHICS=4"}, 0x200, 4},
    {"dos_1_99", {"GRAPHICS=4"}, 0x163, 6},
    {"dos_1_0", {"GRAPHICS=5"}, 0x100, 6},
};

class start_test : public driver_fixture, public ::testing::WithParamInterface<mode_case> {};

TEST_P(start_test, chooses_the_mode_and_fills_in_its_fields) {
    const mode_case& c = GetParam();
    set_environment(c.environment);
    platform::testing::set_dos_version(c.dos_version);
    driver::driver_start();

    EXPECT_EQ(platform::video_mode(), c.mode);
    const bool four_colours = c.mode != 6;
    EXPECT_EQ(device.draw_line, four_colours ? &driver::draw_2bit : &driver::draw_1bit);
    EXPECT_EQ(device.erase_line, four_colours ? &driver::erase_2bit : &driver::erase_1bit);
    EXPECT_EQ(device.dev_max_color, four_colours ? 3 : 0);
    // The record's screen is the mode's.
    const platform::mode_facts& facts = platform::facts_of(c.mode);
    EXPECT_EQ(device.dev_width, facts.width);
    EXPECT_EQ(device.dev_text_cols, facts.text_columns);
    // Untouched by start-up.
    EXPECT_EQ(device.dev_color, 3);
    EXPECT_EQ(device.dev_color_bits, 0xC0);
    EXPECT_EQ(device.dev_height, 200);
    EXPECT_EQ(device.dev_text_rows, 25);
    for (int a = 0; a < platform::frame_buffer_size; ++a)
        ASSERT_EQ(platform::frame_buffer()[a], 0) << a;
    // The machine check wrote one space.
    EXPECT_EQ(platform::testing::take_console_output(), " ");
}

INSTANTIATE_TEST_SUITE_P(modes, start_test, ::testing::ValuesIn(mode_cases),
                         [](const auto& info) { return std::string(info.param.what); });

class machine_check_test : public driver_fixture {};

TEST_F(machine_check_test, start_on_a_machine_that_is_not_a_pc_ends_with_status_1) {
    set_environment({"GRAPHICS=4"});
    platform::testing::set_machine_is_pc(false);
    const int16_t mode_before = platform::video_mode();
    try {
        driver::driver_start();
        ADD_FAILURE() << "driver_start went on";
    } catch (const platform::program_exit& e) {
        EXPECT_EQ(e.status, 1);
    }
    // The space of the check, then the message with its bell.
    EXPECT_EQ(platform::testing::take_console_output(), " This version is for the IBM PC!\a\n");
    EXPECT_EQ(platform::video_mode(), mode_before);
    EXPECT_EQ(device.draw_line, &driver::draw_2bit);
}

// A console whose output goes elsewhere leaves the cursor where it was; the
// ports of a PC still read differently, so start-up goes on.
TEST_F(machine_check_test, a_cursor_that_does_not_move_still_passes_on_a_pc) {
    set_environment({"GRAPHICS=5"});
    platform::testing::set_cursor_address_fixed(true);
    driver::driver_start();
    EXPECT_EQ(platform::video_mode(), 5);
    EXPECT_EQ(platform::testing::take_console_output(), " ");
}

// ---------------------------------------------------------------- get_env

struct env_case {
    const char* what;
    std::vector<std::string> environment;
    std::string name;
    std::string value;
};

const std::string long_value(200, 'v');
const std::string long_name(40, 'N');

const std::vector<env_case> env_cases = {
    {"found", {"GRAPHICS=4"}, "graphics", "4"},
    {"name_is_upper_cased", {"PATH=C:\\BIN"}, "pAtH", "C:\\BIN"},
    {"entries_are_not", {"graphics=4"}, "graphics", ""},
    {"value_copied_exactly", {"GRAPHICS= 4 x "}, "graphics", " 4 x "},
    {"value_with_equals", {"A=b=c"}, "a", "b=c"},
    {"empty_value", {"GRAPHICS="}, "graphics", ""},
    {"absent", {"PATH=C:\\"}, "graphics", ""},
    {"empty_block", {}, "graphics", ""},
    {"prefix_of_a_longer_name", {"GRAPHICSX=4"}, "graphics", ""},
    {"longer_name_in_the_block", {"GRAPH=4"}, "graphics", ""},
    {"value_of_79_kept", {"V=" + std::string(79, 'a')}, "v", std::string(79, 'a')},
    {"value_of_80_cut", {"V=" + std::string(80, 'a')}, "v", std::string(79, 'a')},
    {"long_value_cut", {"V=" + long_value}, "v", std::string(79, 'v')},
    {"after_an_entry_of_255", {"X=" + std::string(253, 'x'), "GRAPHICS=5"}, "graphics", "5"},
    {"after_an_entry_of_256", {"X=" + std::string(254, 'x'), "GRAPHICS=5"}, "graphics", "5"},
    {"after_an_entry_of_257", {"X=" + std::string(255, 'x'), "GRAPHICS=5"}, "graphics", "5"},
    {"after_long_entries",
     {"X=" + std::string(1000, 'x'), "Y=" + std::string(600, 'y'), "GRAPHICS=4"},
     "graphics",
     "4"},
    // A long entry holding what looks like the key further on is one entry.
    {"key_inside_a_long_entry", {"X=" + std::string(254, 'x') + "GRAPHICS=4"}, "graphics", ""},
    {"short_last_entry", {"PATH=C:\\", "GRAPH"}, "graphics", ""},
    {"name_of_23_fits", {std::string(23, 'K') + "=fits"}, std::string(23, 'k'), "fits"},
    // A name too long for the key buffer matches nothing, in particular not
    // the shorter variable its cut form would name.
    {"name_of_24_matches_nothing",
     {std::string(23, 'K') + "=other", std::string(24, 'K') + "=mine"},
     std::string(24, 'k'),
     ""},
    {"long_name_matches_nothing",
     {long_name.substr(0, 23) + "=other", long_name + "=mine"},
     long_name,
     ""},
};

class get_env_test : public driver_fixture, public ::testing::WithParamInterface<env_case> {};

TEST_P(get_env_test, copies_the_value_within_the_buffer) {
    const env_case& c = GetParam();
    set_environment(c.environment);
    // The output buffer, followed by bytes that must stay as they are.
    char out[driver::env_value_size + 16];
    std::memset(out, '#', sizeof out);
    driver::get_env(c.name.c_str(), out);
    EXPECT_EQ(std::string(out), c.value);
    for (size_t i = driver::env_value_size; i < sizeof out; ++i)
        EXPECT_EQ(out[i], '#') << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(entries, get_env_test, ::testing::ValuesIn(env_cases),
                         [](const auto& info) { return std::string(info.param.what); });

// ------------------------------------------------------------- colours

struct color_case {
    const char* graphics;
    int16_t index;
    int16_t color;
};

constexpr color_case color_cases[] = {
    {"4", 0, 0},  {"4", 1, 1},      {"4", 2, 2}, {"4", 3, 3}, {"4", 4, 0}, {"4", 7, 3},
    {"4", -1, 3}, {"4", -32768, 0}, {"5", 6, 2}, {"6", 2, 0}, {"6", 3, 0}, {"6", 1, 0},
};

class colour_test : public driver_fixture {};

TEST_F(colour_test, set_color_ands_the_index_with_the_highest_colour) {
    for (const auto& c : color_cases) {
        driver::testing::reset();
        start_with_graphics(c.graphics);
        driver::set_color(c.index);
        EXPECT_EQ(device.dev_color, c.color) << "mode " << c.graphics << " index " << c.index;
        EXPECT_EQ(device.dev_color_bits, c.color << 6)
            << "mode " << c.graphics << " index " << c.index;
        EXPECT_EQ(driver::inquire_color(), c.color);
    }
}

struct intensity_case {
    const char* graphics;
    double intensity;
    int16_t color;
};

constexpr double inf = std::numeric_limits<double>::infinity();

const intensity_case intensity_cases[] = {
    {"4", 0.0, 0},    {"4", 0.2499, 0},   {"4", 0.25, 2}, {"4", 0.4999, 2}, {"4", 0.5, 1},
    {"4", 0.75, 3},   {"4", 1.0, 3},      {"4", 7.5, 3},  {"4", -0.1, 0},   {"4", -0.3, 0},
    {"4", 1e300, 3},  {"4", -1e300, 0},   {"4", inf, 3},  {"4", -inf, 0},   {"4", std::nan(""), 0},
    {"4", 8192.0, 3}, {"4", -8192.25, 0}, {"6", 1.0, 0},  {"6", 0.5, 0},    {"6", inf, 0},
};

TEST_F(colour_test, set_intensity_picks_the_colour_of_the_level) {
    for (const auto& c : intensity_cases) {
        driver::testing::reset();
        start_with_graphics(c.graphics);
        driver::set_intensity(c.intensity);
        EXPECT_EQ(device.dev_color, c.color)
            << "mode " << c.graphics << " intensity " << c.intensity;
        EXPECT_EQ(device.dev_color_bits, c.color << 6);
    }
}

TEST_F(colour_test, inquire_intensity_gives_the_level_of_the_colour) {
    start_with_graphics("4");
    constexpr double level_of[] = {0.0, 2.0, 1.0, 3.0};
    for (int16_t color = 0; color < 4; ++color) {
        driver::set_color(color);
        EXPECT_EQ(driver::inquire_intensity(), level_of[color]) << "colour " << color;
        // The level leads back to the colour.
        driver::set_intensity(level_of[color] / 4.0);
        EXPECT_EQ(driver::inquire_color(), color);
    }
}

// ------------------------------------------------------- mode and screen

class screen_test : public driver_fixture {};

TEST_F(screen_test, text_mode_and_clear_screen) {
    start_with_graphics("4");
    driver::set_color(3);
    driver::device.draw_line(0, 0, 319, 199);
    uint8_t* fb = platform::frame_buffer();
    fb[platform::frame_buffer_size - 1] = 0x5A;
    driver::clear_screen();
    for (int a = 0; a < platform::frame_buffer_size; ++a) ASSERT_EQ(fb[a], 0) << a;
    EXPECT_EQ(platform::video_mode(), 4);

    driver::text_mode();
    EXPECT_EQ(platform::video_mode(), 3);
    EXPECT_EQ(device.dev_width, 320);  // the record keeps its values
}

}  // namespace
