// Video memory as pixels, and the attached view's part in mode changes and
// key waits.
#include <array>
#include <cstring>

#include "platform/machine.h"
#include "platform/view.h"

namespace platform {

namespace {

constexpr rgb black{0x00, 0x00, 0x00};
constexpr rgb light_cyan{0x55, 0xFF, 0xFF};
constexpr rgb light_magenta{0xFF, 0x55, 0xFF};
constexpr rgb light_red{0xFF, 0x55, 0x55};
constexpr rgb white{0xFF, 0xFF, 0xFF};

// The pixels of one byte of video memory, leftmost first: four of two bits
// (leftmost in bits 7-6) in modes 4 and 5, eight of one bit (leftmost in
// bit 7) in mode 6.
template <int bits>
constexpr std::array<std::array<uint8_t, 8 / bits>, 256> make_byte_pixels() {
    std::array<std::array<uint8_t, 8 / bits>, 256> table{};
    constexpr int count = 8 / bits;
    constexpr int mask = (1 << bits) - 1;
    for (int byte = 0; byte < 256; ++byte) {
        for (int p = 0; p < count; ++p) {
            table[static_cast<std::size_t>(byte)][static_cast<std::size_t>(p)] =
                static_cast<uint8_t>((byte >> (8 - bits - bits * p)) & mask);
        }
    }
    return table;
}
constexpr auto quad_pixels = make_byte_pixels<2>();
constexpr auto octet_pixels = make_byte_pixels<1>();
static_assert(quad_pixels[0xE4] == std::array<uint8_t, 4>{3, 2, 1, 0});
static_assert(octet_pixels[0x81] == std::array<uint8_t, 8>{1, 0, 0, 0, 0, 0, 0, 1});

// Decodes one row of video memory into palette indices.
template <typename table>
void decode_row(const uint8_t* row, const table& pixels, uint8_t* out) {
    for (int b = 0; b < 80; ++b) {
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

std::array<rgb, 4> mode_palette(int16_t mode, int* colors) {
    int count = 0;
    std::array<rgb, 4> palette{black, black, black, black};
    switch (mode) {
    case 4:
        palette = {black, light_cyan, light_magenta, white};
        count = 4;
        break;
    case 5:
        palette = {black, light_cyan, light_red, white};
        count = 4;
        break;
    case 6:
        palette = {black, white, black, black};
        count = 2;
        break;
    default:
        break;
    }
    if (colors != nullptr) *colors = count;
    return palette;
}

// The one decoding of video memory: row y of the picture is the 80 bytes
// at row_offset(y); in the 2-bit modes a byte holds four pixels, leftmost in
// bits 7-6, in mode 6 eight pixels, leftmost in bit 7. The characters of the
// mode's cells come with it.
screen_image current_screen() {
    screen_image screen;
    if (!graphics_mode()) return screen;
    screen.palette = mode_palette(machine.mode, &screen.colors);
    screen.width = machine.mode == 6 ? 640 : 320;
    screen.height = 200;
    // Each row is decoded on the stack and appended, so the image is
    // written once rather than cleared first and written again.
    screen.index.reserve(static_cast<std::size_t>(screen.width) * 200);
    uint8_t row_pixels[640];
    for (int y = 0; y < 200; ++y) {
        const uint8_t* row = machine.video_memory + row_offset(y);
        if (machine.mode == 6) {
            decode_row(row, octet_pixels, row_pixels);
        } else {
            decode_row(row, quad_pixels, row_pixels);
        }
        screen.index.insert(screen.index.end(), row_pixels, row_pixels + screen.width);
    }
    const int columns = text_columns();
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
