/*
 * Redraws a display list into video memory and compares the result with a given frame, to show
 * whether the list accounts for the picture. The replay borrows the live frame buffer and the
 * driver's colour setting, and puts both back at the end. Items drawn before a scroll are handled
 * by shifting the picture down, drawing them at their original place and shifting it up again. The
 * video mode in force must be the one the list was drawn in, since it selects the line drawers.
 */
#include "tests/support/display_replay.h"

#include <cstring>
#include <string>

#include "driver/device.h"
#include "host/messages.h"
#include "platform/modes.h"

namespace support {

namespace {

// Every graphics mode's screen: 200 rows of 80 bytes (modes.h).
constexpr int rows = 200;
constexpr int row_bytes = 80;
static_assert(platform::facts_of(4).height == rows && platform::facts_of(6).height == rows);
static_assert(platform::facts_of(4).row_bytes() == row_bytes &&
              platform::facts_of(6).row_bytes() == row_bytes);

// Rows are interlaced in memory, so the moves below go row by row through this lookup.
uint8_t* row(int y) { return platform::frame_buffer() + platform::row_offset(y); }

// Moves the screen down by n rows (n > 0), the rows that leave the bottom
// kept in out, or back up, with them put back.
void move_down(int n, frame_bytes& out) {
    // Each row is kept at its own screen position, where move_up looks for it. With n = 8 these
    // are rows 192 to 199; n must not exceed 200.
    for (int y = rows - n; y < rows; ++y)
        std::memcpy(out.data() + y * row_bytes, row(y), row_bytes);
    // From the bottom up, so that a row is read before it is overwritten.
    for (int y = rows - 1; y >= n; --y) std::memcpy(row(y), row(y - n), row_bytes);
    for (int y = 0; y < n; ++y) std::memset(row(y), 0, row_bytes);
}

// This runs from the top down for the same reason. The top n rows are lost, as in a real scroll.
void move_up(int n, const frame_bytes& kept) {
    for (int y = 0; y + n < rows; ++y) std::memcpy(row(y), row(y + n), row_bytes);
    for (int y = rows - n; y < rows; ++y)
        std::memcpy(row(y), kept.data() + y * row_bytes, row_bytes);
}

void draw(const platform::drawn_item& item, bool two_bits) {
    using platform::drawn_kind;
    if (item.kind == drawn_kind::glyph) {
        platform::testing::draw_glyph_pixels(item.code, item.row, item.column);
        return;
    }
    // The colour goes into the top two bits of the byte: 3 becomes 0xC0.
    driver::device.dev_color_bits = static_cast<int16_t>(item.colour << 6);
    const bool erase = item.kind == drawn_kind::erase;
    const driver::line_stage drawer = two_bits ? (erase ? driver::erase_2bit : driver::draw_2bit)
                                               : (erase ? driver::erase_1bit : driver::draw_1bit);
    drawer(item.given.x1, item.given.y1, item.given.x2, item.given.y2);
}

}  // namespace

frame_bytes replayed_frame(const platform::display_list& list) {
    frame_bytes saved, replayed, kept{};
    std::memcpy(saved.data(), platform::frame_buffer(), saved.size());
    const int16_t color_bits = driver::device.dev_color_bits;
    const bool was_kept = platform::display_list_kept();
    // Keeps the replay's own drawing from being recorded.
    platform::testing::keep_display_list(false);
    const bool two_bits = platform::facts_of(platform::video_mode()).bits_per_pixel == 2;

    std::memset(platform::frame_buffer(), 0, platform::frame_buffer_size);
    // Items drawn between the same two scrolls are lifted alike: the screen
    // is moved down by that much, they are drawn where they were drawn, and
    // it is moved back up.
    for (auto it = list.items.begin(); it != list.items.end();) {
        const int lifted = list.lifted(*it);
        if (lifted > 0) move_down(lifted, kept);
        // The first item always matches, so each pass moves on by at least one.
        for (; it != list.items.end() && list.lifted(*it) == lifted; ++it) draw(*it, two_bits);
        if (lifted > 0) move_up(lifted, kept);
    }

    std::memcpy(replayed.data(), platform::frame_buffer(), replayed.size());
    std::memcpy(platform::frame_buffer(), saved.data(), saved.size());
    driver::device.dev_color_bits = color_bits;
    platform::testing::keep_display_list(was_kept);
    return replayed;
}

std::string replay_difference(const platform::display_list& list, const uint8_t* frame) {
    const frame_bytes replayed = replayed_frame(list);
    for (int y = 0; y < rows; ++y) {
        for (int b = 0; b < row_bytes; ++b) {
            // Both frames have the interlaced layout of video memory. Bytes that belong to no
            // screen row are not compared.
            const int at = platform::row_offset(y) + b;
            if (replayed[static_cast<std::size_t>(at)] == frame[at]) continue;
            return host::formatted(
                "row %d, byte %d: video memory 0x%02X, replayed 0x%02X (%zu items, %u scrolls)", y,
                b, frame[at], replayed[static_cast<std::size_t>(at)], list.items.size(),
                static_cast<unsigned>(list.scrolls));
        }
    }
    // An empty string means no difference; otherwise the first one from the top left is described.
    return "";
}

}  // namespace support
