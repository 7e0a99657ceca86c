// The display driver for the IBM PC colour graphics adapter.
//
// It describes the display to the package and the application through one
// record, device_record, and draws into the adapter's interlaced frame
// buffer. It is the only layer above the platform that touches the
// "hardware", and only through the services of platform/pc.h.
#pragma once

#include <cstdint>

namespace driver {

// A line stage: an operation on the two ends of a line in device
// coordinates. The drawers have this form, and so has every stage of the
// package's line pipeline.
using line_stage = void (*)(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// The line drawers: 2 bits a pixel (modes 4, 5) and 1 bit a pixel (mode 6).
// Reached through device.draw_line and device.erase_line. End points may lie
// anywhere: only the pixels of the line that fall on the screen are written.
void draw_2bit(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void erase_2bit(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void draw_1bit(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void erase_1bit(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Text at the BIOS cursor through the console, no line end added.
void dev_puts(const char* text);
void dev_putchar(int16_t c);

// The description of the display. The initial values are those of the
// 320-pixel modes; driver_start fills in the mode-dependent ones.
struct device_record {
    const char* dev_name = "IBM PC";
    const char* dev_interface_version = "2.0";
    int16_t dev_spare1 = 1;
    int16_t dev_retrace = 0;
    int16_t dev_max_color = 3;
    int16_t dev_spare2 = 0;
    int16_t dev_width = 320;
    int16_t dev_height = 200;
    double dev_ndc_width = 1.0;
    double dev_ndc_height = 0.648;
    int16_t dev_text_rows = 25;
    int16_t dev_text_cols = 40;
    int16_t dev_char_height = 8;
    int16_t dev_char_width = 8;
    int16_t dev_char_xoff = 0;
    int16_t dev_glyph_height = 7;
    int16_t dev_key_up = 72;
    int16_t dev_key_down = 80;
    int16_t dev_key_left = 75;
    int16_t dev_key_right = 77;
    int16_t dev_caps[21] = {1, 0, 4, 1, 0, 1, 0, 1, 0, 1, 1, 4, 0, 1, 1, 0, 8, 8, 1, 0, 0};
    int16_t dev_color = 3;
    int16_t dev_color_bits = 0xC0;
    int16_t intensity_color[4] = {0, 2, 1, 3};
    int16_t dev_left_masks_a[8] = {0, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};
    int16_t dev_left_masks[8] = {0, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};
    line_stage draw_line = draw_2bit;
    line_stage erase_line = erase_2bit;
    void (*dev_puts)(const char* text) = driver::dev_puts;
    void (*dev_putchar)(int16_t c) = driver::dev_putchar;
    void (*dev_style_hook)(int16_t style) = nullptr;
    int16_t dev_spare_words[2] = {0, 0};
};

// The one device record.
extern device_record device;

// Checks the machine, chooses and sets the video mode from the environment
// variable GRAPHICS, fills in the mode-dependent fields. Ends the program
// with status 1 on a machine that is not a PC.
void driver_start();
void text_mode();
void clear_screen();
void set_color(int16_t index);
void set_intensity(double i);
int16_t inquire_color();
double inquire_intensity();

// Moves the BIOS cursor to the character cell that holds device point (x, y).
void set_text_cursor(int16_t x, int16_t y);

// Steps of driver_start.
void set_video_mode(int16_t mode);
uint16_t dos_version();
// Copies the value of environment variable name (upper-cased) into out, a
// buffer of env_value_size bytes, cut to fit; empty when there is none, and
// when the name is longer than 23 characters.
constexpr int env_value_size = 80;
void get_env(const char* name, char* out);

namespace testing {

// Puts the device record back to its initial values.
void reset();

}  // namespace testing

}  // namespace driver
