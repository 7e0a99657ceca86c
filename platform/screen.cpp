// Video memory as pixels, and the attached view's part in mode changes and
// key waits.
#include <array>

#include "platform/machine.h"
#include "platform/view.h"

namespace platform {

namespace {

constexpr rgb black{0x00, 0x00, 0x00};
constexpr rgb light_cyan{0x55, 0xFF, 0xFF};
constexpr rgb light_magenta{0xFF, 0x55, 0xFF};
constexpr rgb light_red{0xFF, 0x55, 0x55};
constexpr rgb white{0xFF, 0xFF, 0xFF};

const view* current_view = nullptr;

// The four pixels of a 2-bit byte, leftmost (bits 7-6) first.
constexpr std::array<std::array<uint8_t, 4>, 256> make_quads() {
    std::array<std::array<uint8_t, 4>, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        for (int p = 0; p < 4; ++p) {
            table[static_cast<std::size_t>(byte)][static_cast<std::size_t>(p)] =
                static_cast<uint8_t>((byte >> (6 - 2 * p)) & 3);
        }
    }
    return table;
}
constexpr auto quads = make_quads();
static_assert(quads[0xE4][0] == 3 && quads[0xE4][1] == 2 && quads[0xE4][2] == 1 &&
              quads[0xE4][3] == 0);

void open_view() {
    if (current_view != nullptr && !current_view->open(machine.mode)) current_view = nullptr;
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
// bits 7-6, in mode 6 eight pixels, leftmost in bit 7.
screen_image current_screen() {
    screen_image screen;
    if (!graphics_mode()) return screen;
    screen.palette = mode_palette(machine.mode, &screen.colors);
    screen.width = machine.mode == 6 ? 640 : 320;
    screen.height = 200;
    screen.index.resize(static_cast<std::size_t>(screen.width) * 200);
    uint8_t* out = screen.index.data();
    for (int y = 0; y < 200; ++y) {
        const uint8_t* row = machine.video_memory + row_offset(y);
        for (int b = 0; b < 80; ++b) {
            uint8_t byte = row[b];
            if (machine.mode == 6) {
                for (int bit = 7; bit >= 0; --bit) *out++ = static_cast<uint8_t>((byte >> bit) & 1);
            } else {
                const auto& four = quads[byte];
                for (uint8_t pixel : four) *out++ = pixel;
            }
        }
    }
    return screen;
}

void attach_view(const view* v) {
    if (graphics_mode() && current_view != nullptr) current_view->close();
    current_view = v;
    // A view attached while graphics mode is on is opened at once: it is
    // shown the screen at the next key wait.
    if (graphics_mode()) open_view();
}

const view* attached_view() { return current_view; }

void graphics_started() { open_view(); }

void graphics_ended() {
    if (!machine.snapshot_path.empty()) write_snapshot();
    if (current_view != nullptr) current_view->close();
}

int key_from_view() {
    if (current_view == nullptr) return -1;
    int key = current_view->await_key(current_screen());
    // Only a byte is a key; anything else is taken as the view closing.
    return (key < 0 || key > 255) ? -1 : key;
}

void detach_view_quietly() { current_view = nullptr; }

}  // namespace platform
