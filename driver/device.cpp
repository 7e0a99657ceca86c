// The device record, the driver start-up (machine check, environment, video
// mode) and the colour operations.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "driver/device.h"
#include "platform/int16_conversion.h"
#include "platform/pc.h"

namespace driver {

device_record device;

namespace {

constexpr const char not_a_pc_message[] = "This version is for the IBM PC!\a\n";

constexpr int key_size = 25;  // the upper-cased name, "=" and a zero
constexpr std::size_t window_size = 256;

// The CRT controller's cursor address, registers 14 (high) and 15 (low).
uint16_t cursor_address() {
    platform::port_out(0x3D4, 14);
    const uint8_t high = platform::port_in(0x3D5);
    platform::port_out(0x3D4, 15);
    const uint8_t low = platform::port_in(0x3D5);
    return static_cast<uint16_t>(high << 8 | low);
}

char to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// 4.0 * i truncated toward zero, held within the int16 range; NaN gives 0.
int16_t intensity_level(double i) { return platform::to_int16_trunc(4.0 * i); }

void store_color(int16_t color) {
    device.dev_color = color;
    device.dev_color_bits = static_cast<int16_t>(color << 6);
}

}  // namespace

void set_video_mode(int16_t mode) { platform::set_video_mode(mode); }

uint16_t dos_version() { return platform::dos_version(); }

// The key is the name upper-cased with "=" appended; entries are compared
// with it case-sensitively, so an entry written in lower case does not
// match. A name too long for the key buffer matches nothing: cut short, it
// would find a different, shorter variable. The value is copied exactly, cut
// to env_value_size - 1 characters.
void get_env(const char* name, char* out) {
    out[0] = 0;
    char key[key_size];
    std::size_t n = 0;
    for (; name[n] != 0; ++n) {
        if (n == key_size - 2) return;
        key[n] = to_upper(name[n]);
    }
    key[n++] = '=';
    key[n] = 0;

    const std::span<const uint8_t> block = platform::environment_block();
    std::size_t offset = 0;
    while (offset < block.size()) {
        const std::span<const uint8_t> window =
            block.subspan(offset, std::min(window_size, block.size() - offset));
        if (window[0] == 0) return;  // the empty text that ends the block
        if (window.size() >= n && std::memcmp(window.data(), key, n) == 0) {
            std::size_t length = 0;
            while (n + length < window.size() && window[n + length] != 0 &&
                   length < env_value_size - 1) {
                out[length] = static_cast<char>(window[n + length]);
                ++length;
            }
            out[length] = 0;
            return;
        }
        // On to the next entry, however long this one is.
        while (offset < block.size() && block[offset] != 0) ++offset;
        ++offset;
    }
}

void driver_start() {
    const uint16_t before = cursor_address();
    platform::console_output(' ');
    const uint16_t after = cursor_address();
    if (before == after) {
        const uint8_t data = platform::port_in(0x3D5);
        const uint8_t index = platform::port_in(0x3D4);
        if (data == index) {
            platform::console_write(not_a_pc_message);
            platform::exit_program(1);
        }
    }

    char value[env_value_size] = "6";
    if (dos_version() >= 0x200) get_env("graphics", value);

    if (std::strcmp(value, "4") == 0 || std::strcmp(value, "5") == 0) {
        set_video_mode(value[0] == '4' ? 4 : 5);
        device.draw_line = draw_2bit;
        device.erase_line = erase_2bit;
        device.dev_max_color = 3;
        device.dev_width = 320;
        device.dev_text_cols = 40;
    } else {
        set_video_mode(6);
        device.draw_line = draw_1bit;
        device.erase_line = erase_1bit;
        device.dev_max_color = 0;
        device.dev_width = 640;
        device.dev_text_cols = 80;
    }
}

void text_mode() { set_video_mode(3); }

void clear_screen() { std::memset(platform::frame_buffer(), 0, platform::frame_buffer_size); }

void set_color(int16_t index) { store_color(static_cast<int16_t>(index & device.dev_max_color)); }

void set_intensity(double i) {
    int16_t k = intensity_level(i);
    if (k < 0) k = 0;
    if (k > device.dev_max_color) k = device.dev_max_color;
    store_color(device.intensity_color[k]);
}

int16_t inquire_color() { return device.dev_color; }

// The map from colour to level is its own inverse.
double inquire_intensity() { return device.intensity_color[device.dev_color & 3]; }

void testing::reset() { device = device_record{}; }

}  // namespace driver
