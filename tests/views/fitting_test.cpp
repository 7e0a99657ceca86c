// Fitting, resampling and scaling the screen for the views.
#include "views/fitting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/views/test_support.h"

namespace {

using namespace views;
using platform::screen_image;
using view_test::art;
using view_test::make_screen;
using view_test::screen_from_art;

// Only the width varies: the screens stay 200 rows high and every pixel is index 0, which suits
// the tests that look at sizes alone.
screen_image blank(int width) {
    return make_screen(width, 200, [](int, int) { return 0; });
}

TEST(fitting, pixels_are_square_in_320_and_twice_as_tall_in_640) {
    EXPECT_EQ(display_size(blank(320)).width, 320);
    EXPECT_EQ(display_size(blank(320)).height, 200);
    EXPECT_EQ(display_size(blank(640)).width, 640);
    EXPECT_EQ(display_size(blank(640)).height, 400);
}

// The scale is counted in display units, so the 640 x 200 screen is measured as 640 x 400.
TEST(fitting, whole_scale_is_the_largest_that_fits) {
    struct scale_case {
        int screen_width, width, height, scale;
    };
    // The tighter side decides, in whole division: 4000 x 600 has room for 12 times 320 across but
    // only 3 times 200 down, so 3. One pixel less than a multiple loses a whole step: 959 / 320 is
    // 2, and 1279 / 640 is 1.
    constexpr scale_case cases[] = {
        {320, 960, 600, 3},  {320, 959, 600, 2},  {320, 960, 599, 2},
        {320, 4000, 600, 3}, {640, 1280, 800, 2}, {640, 1279, 800, 1},
        {640, 640, 400, 1},  {320, 100, 100, 1},  // never below 1, even when it does not fit
        {320, 0, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(whole_scale_to_fit(blank(c.screen_width), c.width, c.height), c.scale)
            << c.screen_width << " in " << c.width << "x" << c.height;
}

// Three quarters of each desktop side is the room the scale has to fit, and the window is then the
// display size times that scale.
TEST(fitting, a_window_opens_at_a_whole_scale_of_at_most_4_in_three_quarters_of_the_desktop) {
    struct opening_case {
        int16_t mode;
        int desk_width, desk_height, width, height;
    };
    // On 1280 x 1024 the room is 960 x 768, which takes 320 x 200 three times, hence 960 x 600. On
    // 800 x 600 it is 600 x 450, too narrow for 640, yet the scale stays at 1 and the window is
    // wider than the room.
    constexpr opening_case cases[] = {
        {4, 1920, 1080, 1280, 800},  // 4 fits 1440x810
        {6, 1920, 1080, 1280, 800},  // 640x400 display units, 2 fits
        {5, 3840, 2160, 1280, 800},  // never above 4
        {4, 1280, 1024, 960, 600},   // 960 across is the limit
        {6, 800, 600, 640, 400},     // at least 1
    };
    for (const auto& c : cases) {
        const screen_image blank = blank_screen(c.mode);
        // The index holds one entry per pixel. A shorter one would make resample_max return
        // nothing, so a blank screen has to be complete as well as the right size.
        EXPECT_EQ(blank.index.size(), static_cast<size_t>(blank.width) * blank.height);
        const size2 size = opening_window_size(blank, c.desk_width, c.desk_height);
        EXPECT_EQ(size.width, c.width) << "mode " << c.mode << " on " << c.desk_width;
        EXPECT_EQ(size.height, c.height) << "mode " << c.mode << " on " << c.desk_width;
    }
}

TEST(fitting, fit_keeps_the_device_proportions) {
    // Both modes show 16:10 (320:200 square pixels, 640:400 tall ones).
    struct fit_case {
        int screen_width, width, height, cell_width, cell_height, fit_width, fit_height;
    };
    // The side that does not limit is rounded down: 48 rows allow 76.8 columns, so 76. It is never
    // rounded to nothing, though: 1 x 1 would give 0.625 rows and still gets 1. A zero in the grid
    // or in the cell size gives 0 x 0.
    constexpr fit_case cases[] = {
        {320, 1000, 1000, 1, 1, 1000, 625},  // width limits
        {640, 1000, 1000, 1, 1, 1000, 625},
        {320, 800, 460, 1, 1, 736, 460},  // height limits: 460 * 1.6
        {640, 800, 460, 1, 1, 736, 460},
        {320, 320, 200, 1, 1, 320, 200},
        // Half blocks of an 80x24 terminal with 1:2 cells: 80 x 48 squares.
        {320, 80, 48, 2, 2, 76, 48},
        {640, 80, 48, 2, 2, 76, 48},
        // Cells 10 wide and 10 tall per half block (20-pixel rows).
        {320, 100, 50, 20, 20, 80, 50},
        {320, 1, 1, 1, 1, 1, 1},
        {320, 0, 10, 1, 1, 0, 0},
        {320, 10, 10, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        const size2 f =
            fit_to_grid(blank(c.screen_width), c.width, c.height, c.cell_width, c.cell_height);
        EXPECT_EQ(f.width, c.fit_width) << c.screen_width << " in " << c.width << "x" << c.height;
        EXPECT_EQ(f.height, c.fit_height) << c.screen_width << " in " << c.width << "x" << c.height;
    }
}

TEST(fitting, fit_never_exceeds_the_grid_and_stays_close_to_the_proportions) {
    for (int width : {320, 640}) {
        const screen_image screen = blank(width);
        // The steps of 7 and 11 take the grid through many shapes, from a single column of up to
        // 298 rows to a single row of up to 295 columns, so that each side gets its turn as the
        // limit.
        for (int w = 1; w < 300; w += 7)
            for (int h = 1; h < 300; h += 11) {
                const size2 f = fit_to_grid(screen, w, h, 1, 1);
                ASSERT_GE(f.width, 1);
                ASSERT_GE(f.height, 1);
                ASSERT_LE(f.width, w);
                ASSERT_LE(f.height, h);
                // One side is full, the other within a pixel of 16:10.
                ASSERT_TRUE(f.width == w || f.height == h);
                // Only a side that falls short of the grid is compared with the ideal. The
                // tolerance of one pixel covers both the rounding and the minimum of 1: a grid 1
                // wide and 12 high ideally has 0.625 rows and gets 1.
                if (f.width == w && f.height < h) {
                    ASSERT_LE(std::abs(f.height - w * 10.0 / 16), 1.0);
                }
                if (f.height == h && f.width < w) {
                    ASSERT_LE(std::abs(f.width - h * 16.0 / 10), 1.0);
                }
            }
    }
}

TEST(fitting, shrinking_keeps_one_pixel_lines_and_the_higher_colour) {
    // In this drawing '#' reads as index 1. Going from 8 x 8 to 4 x 4, each result pixel stands
    // for a 2 x 2 block: the block at (1, 1) holds a 2 and a 3 and becomes 3, and a block with a
    // single lit pixel stays lit.
    const screen_image s = screen_from_art({
        "#.......",
        "........",
        "...2....",
        "..3.....",
        "........",
        "......1.",
        "11111111",
        "........",
    });
    const auto out = resample_max(s, 4, 4);
    EXPECT_EQ(art(out, 4, 4),
              "1...\n"
              ".3..\n"
              "...1\n"
              "1111\n");
}

TEST(fitting, shrinking_by_uneven_factors_counts_each_pixel_once) {
    // A one-pixel vertical line stays one column wide and a horizontal one
    // one row high, wherever they lie; nothing else is lit.
    for (int line = 0; line < 320; line += 13) {
        // The row is derived from the column so that one loop moves both lines: column 0 goes with
        // row 0 and column 312 with row 194.
        const screen_image s = make_screen(
            320, 200, [&](int x, int y) { return x == line || y == line * 199 / 319 ? 1 : 0; });
        // Neither size divides the screen: 320 / 97 is about 3.3 and 200 / 61 about 3.28, so the
        // groups of source pixels differ in size. A pixel on a boundary that was counted in two
        // groups would make a line two pixels thick.
        const int tw = 97, th = 61;
        const auto out = resample_max(s, tw, th);
        int lit_columns = 0, lit_rows = 0;
        for (int x = 0; x < tw; ++x) {
            // A column counts only when lit over its full height. The horizontal line lights one
            // pixel in each of the other columns, which must not count as a vertical line.
            bool all = true;
            for (int y = 0; y < th; ++y) all = all && out[static_cast<size_t>(y) * tw + x] == 1;
            lit_columns += all;
        }
        for (int y = 0; y < th; ++y) {
            bool all = true;
            for (int x = 0; x < tw; ++x) all = all && out[static_cast<size_t>(y) * tw + x] == 1;
            lit_rows += all;
        }
        EXPECT_EQ(lit_columns, 1) << "vertical line at " << line;
        EXPECT_EQ(lit_rows, 1) << "horizontal line at " << line * 199 / 319;
        int lit = 0;
        for (uint8_t v : out) lit += v;
        // The lit pixels have value 1, so the sum is their number: 97 + 61 less the crossing,
        // which both lines share, makes 157. Any stray pixel raises it.
        EXPECT_EQ(lit, tw + th - 1) << "line at " << line;
    }
}

TEST(fitting, shrinking_by_whole_factors_is_the_maximum_of_each_block) {
    // The fixed seed gives the same picture on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // One pixel in eight draws a value from 0 to 3 and the rest stay 0. Many small blocks are
    // therefore empty or hold a single lit pixel, which a method that merely sampled the block
    // would miss.
    const screen_image s = make_screen(
        320, 200, [&](int, int) { return random() % 8 == 0 ? static_cast<int>(random() % 4) : 0; });
    // Each factor divides both 320 and 200, so the blocks cover the screen exactly and the plain
    // maximum over a block is the right answer.
    for (int factor : {2, 4, 5, 8}) {
        const int tw = 320 / factor, th = 200 / factor;
        const auto out = resample_max(s, tw, th);
        for (int ty = 0; ty < th; ++ty)
            for (int tx = 0; tx < tw; ++tx) {
                int m = 0;
                for (int y = ty * factor; y < (ty + 1) * factor; ++y)
                    for (int x = tx * factor; x < (tx + 1) * factor; ++x)
                        m = std::max<int>(m, s.index[static_cast<size_t>(y) * 320 + x]);
                ASSERT_EQ(out[static_cast<size_t>(ty) * tw + tx], m)
                    << "factor " << factor << " at " << tx << "," << ty;
            }
    }
}

TEST(fitting, enlarging_takes_the_pixel_under_each_centre) {
    std::mt19937 random(11);
    const screen_image s =
        make_screen(320, 200, [&](int, int) { return static_cast<int>(random() % 4); });
    struct size_case {
        int width, height;
    };
    // The first two sizes are whole multiples; the others repeat pixels unevenly, such as 736 x
    // 460 at 2.3 times. At 321 x 201 only one column and one row are added, so nearly every pixel
    // must appear just once.
    constexpr size_case sizes[] = {{640, 400}, {960, 600}, {736, 460}, {321, 201}, {1000, 625}};
    for (const auto& z : sizes) {
        const auto out = resample_max(s, z.width, z.height);
        // The size is asserted first because the loops below index the result without a check of
        // their own.
        ASSERT_EQ(out.size(), static_cast<size_t>(z.width) * z.height);
        const auto want = view_test::enlarged_reference(s, z.width, z.height);
        for (int ty = 0; ty < z.height; ++ty)
            for (int tx = 0; tx < z.width; ++tx)
                ASSERT_EQ(out[static_cast<size_t>(ty) * z.width + tx],
                          want[static_cast<size_t>(ty) * z.width + tx])
                    << z.width << "x" << z.height << " at " << tx << "," << ty;
    }
}

// A refusal is an empty result, not an error, so callers can tell it by the size alone.
TEST(fitting, resample_refuses_what_it_cannot_do) {
    EXPECT_TRUE(resample_max(blank(320), 0, 10).empty());
    EXPECT_TRUE(resample_max(screen_image{}, 10, 10).empty());
    // The width and height still promise 64000 pixels while 100 remain. Going by the dimensions
    // alone would read past the end of the index.
    screen_image short_of_pixels = blank(320);
    short_of_pixels.index.resize(100);
    EXPECT_TRUE(resample_max(short_of_pixels, 10, 10).empty());
}

// The memory as text: '.' border, digits the palette index whose value
// (100 + index) is stored.
std::string memory_art(const std::vector<uint32_t>& m, int w, int h) {
    std::string out;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t v = m[static_cast<size_t>(y) * w + x];
            out += v == 7 ? '.' : static_cast<char>('0' + (v - 100));
        }
        out += '\n';
    }
    return out;
}

// The stored values give the index back by subtracting 100, and none equals the border value 7, so
// a pixel of index 0 can be told from the border.
constexpr std::array<uint32_t, 4> test_colors{100, 101, 102, 103};

TEST(fitting, draw_scaled_centres_whole_multiples_with_a_border) {
    const screen_image s = screen_from_art({
        "1.2",
        ".3.",
    });
    // The filler is neither a colour nor the border, so a pixel that is never written shows up, in
    // the border as well as in the picture.
    std::vector<uint32_t> m(10 * 7, 0xDEAD);
    // The 3 x 2 screen becomes 6 x 4 in 10 x 7. That leaves (10 - 6) / 2 = 2 columns on the left
    // and (7 - 4) / 2 = 1 row above, with the odd row going below. The pitch of 40 is 10 pixels of
    // 4 bytes.
    draw_scaled(s, 2, test_colors, 7, {reinterpret_cast<uint8_t*>(m.data()), 10, 7, 40, 4});
    EXPECT_EQ(memory_art(m, 10, 7),
              "..........\n"
              "..110022..\n"
              "..110022..\n"
              "..003300..\n"
              "..003300..\n"
              "..........\n"
              "..........\n");
}

TEST(fitting, draw_scaled_makes_640_pixels_twice_as_tall) {
    std::mt19937 random(3);
    const screen_image s =
        make_screen(640, 200, [&](int, int) { return static_cast<int>(random() % 2); });
    // Scale 2 fills this memory exactly, with no border: 640 x 2 across and 200 x 2 x 2 down.
    // Hence x / 2 but y / 4 in the comparison.
    const int w = 1280, h = 800;
    std::vector<uint32_t> m(static_cast<size_t>(w) * h);
    draw_scaled(s, 2, test_colors, 7, {reinterpret_cast<uint8_t*>(m.data()), w, h, w * 4, 4});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(m[static_cast<size_t>(y) * w + x],
                      100u + s.index[static_cast<size_t>(y / 4) * 640 + x / 2])
                << x << "," << y;
}

TEST(fitting, draw_scaled_cuts_off_what_does_not_fit) {
    // 320x200 at scale 1 in 100x50: the middle of the screen shows.
    std::mt19937 random(5);
    const screen_image s =
        make_screen(320, 200, [&](int, int) { return static_cast<int>(random() % 4); });
    std::vector<uint32_t> m(100 * 50);
    draw_scaled(s, 1, test_colors, 7, {reinterpret_cast<uint8_t*>(m.data()), 100, 50, 400, 4});
    // The cut is the same on opposite sides: (320 - 100) / 2 = 110 columns and (200 - 50) / 2 = 75
    // rows are skipped before the first visible pixel.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(m[static_cast<size_t>(y) * 100 + x],
                      100u + s.index[static_cast<size_t>(y + 75) * 320 + x + 110]);
}

TEST(fitting, draw_scaled_writes_every_pixel_size_within_its_pitch) {
    // At scale 1 the 2 x 2 screen lies in the middle of 4 x 4 with a border one pixel wide, so its
    // first pixel, index 1, lands at (1, 1).
    const screen_image s = screen_from_art({"12", "3."});
    const std::array<uint32_t, 4> colors{0x000000, 0x112233, 0x445566, 0x778899};
    struct size_case {
        int bytes;
        // The bytes are expected lowest first, and smaller pixels keep only the low ones: 0x112233
        // is 33 22 11 00 in four bytes and just 33 in one.
        std::vector<uint8_t> expected_first_pixel;  // pixel (1,1): index 1
    };
    const size_case cases[] = {
        {1, {0x33}}, {2, {0x33, 0x22}}, {3, {0x33, 0x22, 0x11}}, {4, {0x33, 0x22, 0x11, 0x00}}};
    for (const auto& c : cases) {
        // 4x4 pixels, pitch with 5 spare bytes that must stay untouched.
        const int pitch = 4 * c.bytes + 5;
        std::vector<uint8_t> m(static_cast<size_t>(pitch) * 4, 0xEE);
        draw_scaled(s, 1, colors, 0xABCDEF, {m.data(), 4, 4, pitch, c.bytes});
        // Row 1 starts one pitch in, and column 1 one pixel further.
        for (int b = 0; b < c.bytes; ++b)
            EXPECT_EQ(m[static_cast<size_t>(pitch + c.bytes + b)], c.expected_first_pixel[b])
                << c.bytes << " bytes, byte " << b;
        // The low byte of the border colour 0xABCDEF, which differs from the filler 0xEE, so this
        // also proves that the corner was written.
        EXPECT_EQ(m[0], 0xEF) << c.bytes << " bytes: border";
        for (int y = 0; y < 4; ++y)
            for (int k = 4 * c.bytes; k < pitch; ++k)
                EXPECT_EQ(m[static_cast<size_t>(y) * pitch + k], 0xEE) << c.bytes << " bytes";
    }
}

TEST(fitting, draw_to_fit_shrinks_a_screen_larger_than_the_memory_keeping_its_lines) {
    // 8 x 4 into 4 x 3: halved to 4 x 2, each pixel the highest of the
    // 2 x 2 it stands for, centred (the spare row below).
    const screen_image s = screen_from_art({
        "1.......",
        "........",
        "...2....",
        ".3.....1",
    });
    std::vector<uint32_t> m(4 * 3, 0xDEAD);
    // No scale is passed. At scale 1, the smallest, draw_scaled would show only the middle four
    // columns here, while this call keeps the whole screen by shrinking it.
    draw_to_fit(s, test_colors, 7, {reinterpret_cast<uint8_t*>(m.data()), 4, 3, 16, 4});
    EXPECT_EQ(memory_art(m, 4, 3),
              "1000\n"
              "3201\n"
              "....\n");
}

TEST(fitting, draw_to_fit_at_a_whole_scale_draws_as_draw_scaled) {
    // Where the largest picture that fits is the screen at a whole scale:
    // the same blocks, centred in the same border.
    std::mt19937 random(7);
    for (const int width : {320, 640}) {
        const screen_image s =
            make_screen(width, 200, [&](int, int) { return static_cast<int>(random() % 2); });
        // The three sizes leave spare columns, nothing, and spare rows: the picture is 1280 x 800
        // in the first and last, with 10 columns on each side or 50 rows above and below.
        for (const size2 memory : {size2{1300, 800}, size2{640, 400}, size2{1280, 900}}) {
            std::vector<uint32_t> fitted(static_cast<size_t>(memory.width) * memory.height);
            std::vector<uint32_t> scaled(fitted.size());
            const int pitch = memory.width * 4;
            draw_to_fit(
                s, test_colors, 7,
                {reinterpret_cast<uint8_t*>(fitted.data()), memory.width, memory.height, pitch, 4});
            draw_scaled(
                s, whole_scale_to_fit(s, memory.width, memory.height), test_colors, 7,
                {reinterpret_cast<uint8_t*>(scaled.data()), memory.width, memory.height, pitch, 4});
            // The whole memory is compared, border included, so the two functions must also agree
            // on where the picture starts.
            EXPECT_EQ(fitted, scaled) << width << " in " << memory.width << "x" << memory.height;
        }
    }
}

TEST(fitting, draw_to_fit_fills_the_memory_with_whole_blocks_of_each_screen_pixel) {
    // Between whole scales the picture still fills the width or the height
    // at the screen's proportions, each memory pixel the screen pixel under
    // its centre: blocks of s or s + 1 pixels, and only the screen's
    // colours. 1279 x 799 holds the 640 screen as 1278 x 799 (one column
    // spare, on the right), the 320 screen likewise.
    std::mt19937 random(3);
    struct fill_case {
        int screen_width, width, height, picture_width, picture_height;
    };
    constexpr fill_case cases[] = {
        {640, 1279, 799, 1278, 799}, {320, 1279, 799, 1278, 799}, {320, 1000, 700, 1000, 625}};
    for (const fill_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen_width) + " in " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        const screen_image s = make_screen(
            c.screen_width, 200, [&](int, int) { return static_cast<int>(random() % 4); });
        std::vector<uint32_t> m(static_cast<size_t>(c.width) * c.height);
        draw_to_fit(s, test_colors, 7,
                    {reinterpret_cast<uint8_t*>(m.data()), c.width, c.height, c.width * 4, 4});
        const std::vector<uint8_t> want =
            view_test::enlarged_reference(s, c.picture_width, c.picture_height);
        // An odd spare pixel goes right or below: 625 rows in 700 leave 37 above and 38 below, and
        // 1278 columns in 1279 start at column 0.
        const int left = (c.width - c.picture_width) / 2, top = (c.height - c.picture_height) / 2;
        // Mismatches are counted, so a failure gives one message per case instead of up to about a
        // million.
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const int px = x - left, py = y - top;
                const bool inside =
                    px >= 0 && py >= 0 && px < c.picture_width && py < c.picture_height;
                // The reference covers the picture alone. It is read only inside those bounds,
                // since a border position would index the wrong pixel or none.
                const uint32_t expected =
                    inside ? test_colors[want[static_cast<size_t>(py) * c.picture_width + px]] : 7u;
                wrong += m[static_cast<size_t>(y) * c.width + x] != expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(fitting, draw_to_fit_shows_every_line_of_a_640_screen_in_a_small_window) {
    // The 640-pixel screen (640 x 400 on display) in 500 x 300: 480 x 300,
    // ten columns in; a one-pixel frame and diagonal all show.
    const screen_image s = view_test::busy_screen(640);
    // Height limits: 300 x 1.6 = 480 columns, and (500 - 480) / 2 = 10. The picture takes columns
    // 10 to 489, with the border starting at 9 and 490.
    const int w = 500, h = 300;
    std::vector<uint32_t> m(static_cast<size_t>(w) * h);
    draw_to_fit(s, test_colors, 7, {reinterpret_cast<uint8_t*>(m.data()), w, h, w * 4, 4});
    auto at = [&](int x, int y) { return m[static_cast<size_t>(y) * w + x]; };
    for (int y = 0; y < h; ++y) {
        EXPECT_EQ(at(9, y), 7u) << y;
        EXPECT_EQ(at(10, y), 101u) << "left edge " << y;
        EXPECT_EQ(at(489, y), 101u) << "right edge " << y;
        EXPECT_EQ(at(490, y), 7u) << y;
    }
    for (int x = 10; x < 490; ++x) {
        EXPECT_EQ(at(x, 0), 101u) << "top edge " << x;
        EXPECT_EQ(at(x, 299), 101u) << "bottom edge " << x;
    }
    // The diagonal: each source pixel (x, x * 199 / 639) lit where it lies,
    // on the columns and rows of the 480 x 300 that it covers.
    int missing = 0;
    // The first and last columns belong to the frame, which is checked above.
    for (int x = 1; x < 639; ++x) {
        const int y = x * 199 / 639;
        bool lit = false;
        // The ranges run from the rounded-down start to the rounded-up end of the area a source
        // pixel covers. Column 1 covers 0.75 to 1.5, so columns 0 and 1 are tried, and one lit
        // pixel among them is enough. The width shrinks from 640 to 480 while the rows grow from
        // 200 to 300.
        for (int tx = x * 480 / 640; tx < ((x + 1) * 480 + 639) / 640; ++tx)
            for (int ty = y * 300 / 200; ty < ((y + 1) * 300 + 199) / 200; ++ty)
                lit = lit || at(10 + tx, ty) == 101u;
        missing += !lit;
    }
    EXPECT_EQ(missing, 0);
}

}  // namespace
