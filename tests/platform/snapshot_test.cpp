// The snapshot's encoding on its own: every byte value of video memory in
// every mode and size, read back with libpng against a plain reading of the
// frame, and the forms it refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/modes.h"
#include "platform/pc.h"
#include "platform/snapshot.h"
#include "tests/support/frame_picture.h"
#include "tests/support/png_picture.h"

namespace {

// A frame that holds every byte value at every position of a byte within
// its row, and rows unlike their neighbours.
std::vector<uint8_t> every_byte_frame() {
    std::vector<uint8_t> frame(platform::frame_buffer_size);
    // The cast keeps the low 8 bits. As 37 is odd, i * 37 alone passes through all 256 values
    // before repeating; the other two terms shift the pattern from row to row, so byte 0 is 0 and
    // byte 80, the next row's first, is 2960 + 11 = 2971, stored as 155.
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint8_t>(i * 37 + i / 80 * 11 + i / 256);
    return frame;
}

TEST(snapshot, every_byte_in_every_mode_and_size_reads_back_as_the_device_pixel) {
    const std::vector<uint8_t> frame = every_byte_frame();
    for (int16_t mode : {4, 5, 6}) {
        for (int scale : {platform::device_pixels, 1, 2, 3}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", scale " + std::to_string(scale));
            platform::png_bytes file;
            ASSERT_TRUE(platform::encode_snapshot(frame.data(), mode, {scale}, file));
            // The view borrows the encoder's buffer and carries its length, since PNG data holds
            // zero bytes that would end a C string early.
            const support::png_picture picture = support::decode_png(
                std::string_view(reinterpret_cast<const char*>(file.data.get()), file.size));
            ASSERT_TRUE(picture.ok);
            const platform::mode_facts& facts = platform::facts_of(mode);
            const int device_width = facts.width;
            const bool device = scale == platform::device_pixels;
            // The sizes are asserted, not just expected, because the loop below divides by them
            // and would compare the wrong pixels if they were off.
            ASSERT_EQ(picture.width, device ? device_width : 640 * scale);
            ASSERT_EQ(picture.height, device ? 200 : 400 * scale);
            EXPECT_EQ(picture.bit_depth, facts.bits_per_pixel);
            int wrong = 0;
            // Maps each file pixel back to its device pixel by integer division. In mode 4 at
            // scale 3 the file is 1920 wide, so x = 11 gives 3520 / 1920 = 1 and x = 12 starts
            // device pixel 2. Mismatches are counted, so a broken encoder gives one failure
            // instead of thousands.
            for (int y = 0; y < picture.height; ++y)
                for (int x = 0; x < picture.width; ++x)
                    wrong += picture.at(x, y) != support::pixel(frame.data(), mode,
                                                                x * device_width / picture.width,
                                                                y * 200 / picture.height);
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST(snapshot, forms_and_modes_it_cannot_draw_are_refused) {
    const std::vector<uint8_t> frame = every_byte_frame();
    struct refused_case {
        const char* name;
        int16_t mode;
        int scale;
        bool frame_given;
    };
    // Each case spoils one argument and keeps the others valid, so a refusal can only come from
    // the one named.
    const refused_case cases[] = {
        {"text mode", 3, 1, true},
        {"no such mode", 7, 1, true},
        {"scale beyond the largest", 6, platform::largest_snapshot_scale + 1, true},
        {"negative scale", 4, -1, true},
        {"no frame", 6, 1, false},
    };
    for (const auto& c : cases) {
        platform::png_bytes file;
        EXPECT_FALSE(platform::encode_snapshot(c.frame_given ? frame.data() : nullptr, c.mode,
                                               {c.scale}, file))
            << c.name;
        // A refusal must also leave no bytes behind that a caller could write out.
        EXPECT_EQ(file.size, 0u) << c.name;
    }
}

}  // namespace
