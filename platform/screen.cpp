// Video memory as pixels, and the attached view's part in mode changes and
// key waits.
#include <array>
#include <cstring>

#include "platform/machine.h"
#include "platform/modes.h"
#include "platform/view.h"

namespace platform {

namespace {

// The pixels of one byte of video memory in a mode, leftmost first: its
// pixels_per_byte() pixels, each at its pixel_shift (modes.h).
template <int16_t mode_number>
constexpr auto make_byte_pixels() {
    constexpr const mode_facts& mode = facts_of(mode_number);
    constexpr int count = mode.pixels_per_byte();
    constexpr int mask = (1 << mode.bits_per_pixel) - 1;
    std::array<std::array<uint8_t, count>, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        for (int p = 0; p < count; ++p) {
            table[static_cast<std::size_t>(byte)][static_cast<std::size_t>(p)] =
                static_cast<uint8_t>((byte >> mode.pixel_shift(p)) & mask);
        }
    }
    return table;
}
// A table for each packing the modes use: two bits a pixel (modes 4 and 5)
// and one (mode 6).
constexpr bool one_or_two_bits_a_pixel() {
    for (const mode_facts& m : video_modes)
        if (m.graphics && m.bits_per_pixel != 1 && m.bits_per_pixel != 2) return false;
    return true;
}
static_assert(one_or_two_bits_a_pixel() && facts_of(5).bits_per_pixel == 2);
constexpr auto quad_pixels = make_byte_pixels<4>();
constexpr auto octet_pixels = make_byte_pixels<6>();
static_assert(quad_pixels[0xE4] == std::array<uint8_t, 4>{3, 2, 1, 0});
static_assert(octet_pixels[0x81] == std::array<uint8_t, 8>{1, 0, 0, 0, 0, 0, 0, 1});

// The cells of every mode's text row fit a row of machine.characters.
static_assert(widest_text_row == widest_text_columns());

constexpr int widest_row_pixels = [] {
    int widest = 0;
    for (const mode_facts& m : video_modes) widest = m.width > widest ? m.width : widest;
    return widest;
}();

// Decodes one row of video memory into palette indices.
template <typename table>
void decode_row(const uint8_t* row, int bytes, const table& pixels, uint8_t* out) {
    for (int b = 0; b < bytes; ++b) {
        const auto& group = pixels[row[b]];
        std::memcpy(out, group.data(), group.size());
        out += group.size();
    }
}

// A view may write to the terminal itself: what the console printed before
// goes out first, so the two keep their order.
void open_view() {
    if (machine.attached_view == nullptr) return;
    flush_console();
    if (!machine.attached_view->open(machine.mode)) machine.attached_view = nullptr;
}

void close_view() {
    if (machine.attached_view == nullptr) return;
    flush_console();
    machine.attached_view->close();
}

}  // namespace

// The one decoding of video memory: row y of the picture is the
// row_bytes() bytes at row_offset(y), packed as the mode's facts say
// (modes.h). The characters of the mode's cells come with it.
screen_image current_screen() {
    screen_image screen;
    const mode_facts& mode = facts_of(machine.mode);
    if (!mode.graphics) return screen;
    screen.palette = mode.palette;
    screen.colors = mode.colors;
    screen.width = mode.width;
    screen.height = mode.height;
    // Each row is decoded on the stack and appended, so the image is
    // written once rather than cleared first and written again.
    screen.index.reserve(static_cast<std::size_t>(screen.width) * screen.height);
    uint8_t row_pixels[widest_row_pixels];
    for (int y = 0; y < mode.height; ++y) {
        const uint8_t* row = machine.video_memory + row_offset(y);
        if (mode.bits_per_pixel == 1) {
            decode_row(row, mode.row_bytes(), octet_pixels, row_pixels);
        } else {
            decode_row(row, mode.row_bytes(), quad_pixels, row_pixels);
        }
        screen.index.insert(screen.index.end(), row_pixels, row_pixels + screen.width);
    }
    const int columns = mode.text_columns;
    screen.characters.reserve(static_cast<std::size_t>(text_rows * columns));
    for (int row = 0; row < text_rows; ++row) {
        const auto first = machine.characters.begin() + row * widest_text_row;
        screen.characters.insert(screen.characters.end(), first, first + columns);
    }
    return screen;
}

void attach_view(const view* v) {
    if (graphics_mode()) close_view();
    machine.attached_view = v;
    // A view attached while graphics mode is on is opened at once: it is
    // shown the screen at the next key wait.
    if (graphics_mode()) open_view();
}

const view* attached_view() { return machine.attached_view; }

bool keep_terminal_picture() { return machine.keep_terminal_picture; }

void graphics_started() {
    machine.snapshot_frame_kept = false;
    open_view();
}

void graphics_ended() {
    finish_character();
    if (!machine.snapshot_frame_kept) keep_snapshot_frame();
    write_snapshot();
    close_view();
}

void graphics_abandoned() { close_view(); }

void keep_snapshot_frame() {
    std::memcpy(machine.snapshot_frame, machine.video_memory, sizeof machine.snapshot_frame);
    machine.snapshot_frame_kept = true;
    if (machine.display_kept) machine.snapshot_display = machine.display;
}

// The screen as the person sees it while the key is awaited is the one the
// snapshot keeps.
int key_from_view() {
    finish_character();
    keep_snapshot_frame();
    if (machine.attached_view == nullptr) return -1;
    flush_console();
    int key = machine.attached_view->await_key(current_screen());
    // Only a byte is a key; anything else is taken as the view closing.
    return (key < 0 || key > 255) ? -1 : key;
}

void detach_view_quietly() { machine.attached_view = nullptr; }

}  // namespace platform
