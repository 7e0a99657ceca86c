// Turning a decoded screen into the picture a view shows.
//
// The views share these steps: the shape of a device pixel, fitting the
// screen into the space a view has at the device's proportions, resampling
// the palette indices to that size so that one-pixel lines stay visible, and
// writing the scaled or shrunk pixels into a window's memory. Everything here is plain
// integer arithmetic on the screen_image; nothing here does any output.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/view.h"
#include "views/index_picture.h"

namespace views {

// The shape of one device pixel, width by height, in display units: square
// in the 320-pixel modes, twice as tall as wide in the 640-pixel mode.
struct pixel_shape {
    int width;
    int height;
};
pixel_shape device_pixel_shape(const platform::screen_image& screen);

// Whether the screen has a size and an index for every pixel; resampling
// anything else gives nothing, and drawing it draws only the border.
inline bool screen_is_whole(const platform::screen_image& screen) {
    return picture_is_whole({screen.index, screen.width, screen.height});
}

// The size of the screen at scale 1 with its pixel shape applied:
// 320x200 or 640x400.
struct size2 {
    int width;
    int height;
};
size2 display_size(const platform::screen_image& screen);

// Picture pixels a terminal's character cell holds, across and down: the
// dots of its symbols.
struct cell_pixels {
    int across, down;
};

// The largest whole-number scale at which the screen at display size fits
// into width x height; at least 1.
int whole_scale_to_fit(const platform::screen_image& screen, int width, int height);

// The screen of a mode, all of it colour 0: what a window shows before the
// first wait.
platform::screen_image blank_screen(int16_t mode);

// The size a window opens at: the screen at display size, at the largest
// whole scale (at most 4) that fits three quarters of a desktop area of
// width x height.
size2 opening_window_size(const platform::screen_image& screen, int width, int height);

// The largest picture at the device's proportions that fits into a grid of
// width x height cells, each cell cell_width by cell_height in any unit (a
// terminal's pixels: 1 by 1; the dots of its character cells, across by
// down a cell of w by h pixels: w * down by h * across). Both results are at least 1 when the grid
// is not empty, and 0 otherwise.
size2 fit_to_grid(const platform::screen_image& screen, int width, int height, int cell_width,
                  int cell_height);

// The palette indices resampled to width x height. Each target pixel covers
// a rectangle of source pixels and takes the highest index found there, so a
// lit pixel beats the background and a one-pixel line survives shrinking;
// when enlarging each target pixel covers one source pixel.
std::vector<uint8_t> resample_max(const platform::screen_image& screen, int width, int height);

// A window's pixel memory: width x height pixels of bytes_per_pixel (1 to 4)
// bytes, pitch bytes from one row to the next, little-endian pixel values.
struct pixel_memory {
    uint8_t* pixels;
    int width;
    int height;
    int pitch;
    int bytes_per_pixel;
};

// Fills the memory with border and draws the screen into it at the whole
// scale given, with the pixel shape applied and the picture centred; what
// does not fit is cut off. colors holds the memory's pixel value for each
// palette index.
void draw_scaled(const platform::screen_image& screen, int scale,
                 std::span<const uint32_t, 4> colors, uint32_t border, const pixel_memory& memory);

// Fills the memory with border and draws the whole screen into it, centred,
// at the largest size that fits at the device's proportions (it fills the
// memory's width or its height), resampled as resample_max does. Enlarged,
// each screen pixel is a block of whole memory pixels in its own colour,
// the pixels whose centres lie on it: at a scale between s and s + 1 each
// block is s or s + 1 pixels across (and down), spread evenly, and at a
// whole scale all are alike, as draw_scaled draws them; no colour is
// blended. Shrunk, every one-pixel line stays visible.
void draw_to_fit(const platform::screen_image& screen, std::span<const uint32_t, 4> colors,
                 uint32_t border, const pixel_memory& memory);

}  // namespace views
