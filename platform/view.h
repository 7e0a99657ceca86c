// Showing the emulated screen to a person.
//
// The platform decodes video memory into pixels in one place
// (current_screen) and hands the result to the attached view when a key is
// awaited in graphics mode (await_key); it tells the view, without a
// screen, when graphics mode starts (open) and ends (close). A view only
// shows what it is given and returns the key the person pressed. With no view attached (the null
// view) a key wait in graphics mode returns at once: nobody can answer a screen nobody sees.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/modes.h"

namespace platform {

// A character cell in which the console has drawn nothing since the mode was
// set.
constexpr int16_t no_character = -1;

// The screen as pixels: one palette index per device pixel, row by row from
// the top, and the adapter's palette for the mode.
struct screen_image {
    int width = 0;   // 320 or 640
    int height = 0;  // 200
    int colors = 0;  // 4 or 2
    std::array<rgb, 4> palette{};
    std::vector<uint8_t> index;  // width * height entries
    // The code page 437 code of the character the console drew last in each
    // 8x8 character cell, row by row from the top: 25 rows of width / 8
    // cells, no_character where it drew none. The cell's pixels may have
    // been drawn over since; it still shows the character when they are its
    // glyph (platform/font.h) in the highest colour on colour 0.
    std::vector<int16_t> characters;
};

// Decodes the frame buffer of the current graphics mode. In text mode the
// image is empty (width 0).
screen_image current_screen();

struct view {
    const char* name;
    // Graphics mode has started; returns false when the view cannot show it
    // (the platform then detaches it and carries on headless).
    bool (*open)(int16_t mode);
    // Shows the screen and waits for one key; returns it, or -1 when the
    // person closed the view.
    int (*await_key)(const screen_image& screen);
    // Graphics mode has ended.
    void (*close)();
};

// Whether a view that draws in the terminal leaves its last picture on the
// terminal's normal screen when graphics mode ends, where it scrolls with
// the text (the KURVO_KEEP setting: on, the default, or off).
bool keep_terminal_picture();

// Attaches a view (nullptr: the null view). Set by run_program to the view
// the program's main chose (views/views.h); tests attach their own.
void attach_view(const view* v);
const view* attached_view();

}  // namespace platform
