// The kitty encoder: its commands and the PNG image they carry, decoded.
#include "views/kitty.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/views/picture_cases.h"
#include "tests/views/test_support.h"

namespace {

using namespace views;
using namespace view_test;

TEST(kitty_stream, decodes_to_the_same_pixels_in_the_adapter_palette) {
    for (const auto& c : picture_cases) {
        SCOPED_TRACE(c.name);
        const screen_image p = make_screen(c.width, c.height, c.index);
        // The picture goes in at its own size, without scaling, so the decoded index can be
        // compared with the source pixel for pixel.
        const std::string stream = encode_kitty({p.index, p.width, p.height}, p.palette, p.colors);
        const png_picture png = decode_kitty(stream);
        ASSERT_TRUE(png.ok);
        EXPECT_EQ(png.width, c.width);
        EXPECT_EQ(png.height, c.height);
        EXPECT_TRUE(png.paletted);
        // One bit tells two colours apart and two bits four, so the depth follows the number of
        // colours.
        EXPECT_EQ(png.bit_depth, p.colors == 2 ? 1 : 2);
        // Asserted before the loop, which reads that many entries.
        ASSERT_EQ(png.palette.size(), static_cast<size_t>(p.colors));
        for (int i = 0; i < p.colors; ++i)
            EXPECT_TRUE(
                same_color(png.palette[static_cast<size_t>(i)], p.palette[static_cast<size_t>(i)]))
                << "entry " << i;
        EXPECT_EQ(png.index, p.index);
    }
}

TEST(kitty_stream, chunks_are_within_the_protocols_limits) {
    // A noisy picture, so that the image takes several chunks.
    std::mt19937 random(1);
    // Evenly random indices hardly compress: 120000 pixels of 2 bits are 30000 bytes, or 40000
    // characters in base64, about ten chunks.
    std::vector<uint8_t> index(400 * 300);
    for (auto& i : index) i = static_cast<uint8_t>(random() % 4);
    const std::string stream = encode_kitty({index, 400, 300}, four_colors, 4);
    const auto commands = kitty_commands(stream);
    // One command to delete and at least two chunks, so that the first chunk must announce another
    // with m=1.
    ASSERT_GE(commands.size(), 3u);
    // Earlier images go first, without an answer.
    EXPECT_NE(commands[0].keys.find("a=d"), std::string::npos);
    EXPECT_NE(commands[0].keys.find("q=2"), std::string::npos);
    const std::string& first = commands[1].keys;
    for (const char* key : {"a=T", "f=100", "C=1", "q=2", "m=1"})
        EXPECT_NE(first.find(key), std::string::npos) << key << " in " << first;
    // Counting starts after the delete command, which carries no part of the image.
    for (size_t i = 1; i < commands.size(); ++i) {
        const bool last = i + 1 == commands.size();
        EXPECT_LE(commands[i].payload.size(), 4096u);
        if (!last) {
            // Base64 turns 3 bytes into 4 characters, so a chunk cut at a multiple of 4 never
            // splits a group. Only the last may differ.
            EXPECT_EQ(commands[i].payload.size() % 4, 0u) << "chunk " << i;
        }
        EXPECT_NE(commands[i].keys.find(last ? "m=0" : "m=1"), std::string::npos) << "chunk " << i;
    }
    EXPECT_EQ(decode_kitty(stream).index, index);
}

}  // namespace
