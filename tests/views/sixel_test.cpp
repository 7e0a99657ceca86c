// The sixel encoder: its stream decoded back to pixels.
#include "views/sixel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tests/views/picture_cases.h"
#include "tests/views/test_support.h"

namespace {

using namespace views;
using namespace view_test;

// Decoded pixels are register numbers, compared directly with palette indices, so the colours
// behind those numbers need a check of their own at the end.
TEST(sixel_stream, decodes_to_the_same_pixels_each_painted_once) {
    for (const auto& c : picture_cases) {
        SCOPED_TRACE(c.name);
        const screen_image p = make_screen(c.width, c.height, c.index);
        const std::string stream = encode_sixel({p.index, p.width, p.height}, p.palette, p.colors);
        const sixel_image img = decode_sixel(stream);
        // Fatal, because a stream that did not decode whole gives nothing worth comparing below.
        ASSERT_TRUE(img.complete);
        EXPECT_EQ(img.width, c.width);
        EXPECT_EQ(img.height, c.height);
        EXPECT_EQ(img.aspect_numerator, 1);  // square pixels
        EXPECT_EQ(img.aspect_denominator, 1);
        EXPECT_EQ(img.background_mode, 1);  // zero bits leave pixels alone
        EXPECT_EQ(img.outside, 0);
        for (size_t i = 0; i < p.index.size(); ++i) {
            // Background pixels count too: index 0 must be painted, not left out. A count of 2
            // would reveal two colours drawn over one pixel, which the index comparison alone can
            // miss.
            ASSERT_EQ(img.paints[i], 1) << "pixel " << i;
            ASSERT_EQ(img.pixel[i], p.index[i]) << "pixel " << i;
        }
        // For example, a channel of 85 is 33.3%; sent as 33% it comes back as 84.
        for (int r = 0; r < p.colors; ++r) {
            const rgb want = p.palette[static_cast<size_t>(r)];
            const rgb got = img.registers[static_cast<size_t>(r)];
            // Sixel colours are whole percentages: within 1.5 of 255.
            EXPECT_LE(std::abs(got.r - want.r), 2) << "register " << r;
            EXPECT_LE(std::abs(got.g - want.g), 2) << "register " << r;
            EXPECT_LE(std::abs(got.b - want.b), 2) << "register " << r;
        }
    }
}

TEST(sixel_stream, runs_are_coded_compactly) {
    // 640 pixels of one colour in one band: one run, not 640 characters.
    const std::vector<uint8_t> index(640 * 6, 1);
    const std::string stream = encode_sixel({index, 640, 6}, two_colors, 2);
    // A sixel character is 63 plus six bits, one per row, so a full column is 63 + 63 = 126, the
    // tilde.
    EXPECT_NE(stream.find("!640~"), std::string::npos) << stream;
    EXPECT_LT(stream.size(), 80u);
}

}  // namespace
