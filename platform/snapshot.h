// The snapshot: the graphics screen as a PNG file, in the proportions the
// monitor showed it or one file pixel a device pixel, in the adapter's
// colours or in colours for white paper.
#pragma once

#include <array>
#include <cstdint>

#include "platform/png_writer.h"
#include "platform/view.h"

namespace platform {

enum class snapshot_palette : uint8_t {
    screen,  // the adapter's colours
    print,   // white background, black text and frame, the curve colours darkened
};

// The scale that writes one file pixel a device pixel.
constexpr int device_pixels = 0;
constexpr int largest_snapshot_scale = 8;

// How the snapshot draws the screen (KURVO_SNAPSHOT_SCALE,
// KURVO_SNAPSHOT_PALETTE).
struct snapshot_form {
    // 1 to largest_snapshot_scale: the screen in display proportions, scale
    // times 640x400 in every mode, each device pixel a block of whole file
    // pixels (2 by 2 in the 320-pixel modes, 1 by 2 in the 640-pixel mode,
    // at scale 1). device_pixels: 320x200 or 640x200, with a pHYs chunk
    // that gives the device pixel's shape.
    int scale = 1;
    snapshot_palette palette = snapshot_palette::screen;
};

// The colours of graphics mode 4, 5 or 6 in the palette asked for; colors
// (when not null) gets their number, 0 for any other mode. Palette index i
// is the pixel value i in either palette.
std::array<rgb, 4> snapshot_colors(int16_t mode, snapshot_palette palette, int* colors);

// The screen that frame holds (frame_buffer_size bytes laid out as video
// memory: row y at row_offset(y), 80 bytes a row) in graphics mode mode, as
// an indexed PNG file of the form's size and colours, at 2 bits a pixel in
// the four-colour modes and 1 bit in the two-colour mode. False when the
// mode is not a graphics mode or the scale is out of range.
bool encode_snapshot(const uint8_t* frame, int16_t mode, snapshot_form form, png_bytes& out);

}  // namespace platform
