// The snapshot as vectors: the display list of the screen written as an SVG
// 1.1 or a PDF 1.4 file, chosen by the file name's ending.
//
// The picture is the screen in display proportions, 640 by 400 units: a
// device pixel is 1 by 2 units in mode 6 and 2 by 2 in modes 4 and 5, one
// scaling of the device coordinates. Every line is a stroke one device
// pixel thick through the centres of its end pixels, with square ends, so
// that it covers the pixels its drawer set; lines that meet end to end in
// one colour are one path, and a single pixel is a filled square. The
// background is filled first; then everything is painted in drawing order,
// each item over what was drawn before. Each character is its 8x8 glyph as
// filled squares, over a cell cleared to the background where something
// was drawn before, as the teletype replaces the cell; and the characters
// are also real text, invisible, over their cells (Courier, one run for the
// consecutive cells of a row), in Unicode mapped from code page 437, so
// that a reader can select, search and copy them.
//
// The size: at scale s (KURVO_SNAPSHOT_SCALE 1 to 8) s times 640x400 px in
// SVG and s times 480x300 pt in PDF (640x400 px at 96 px an inch); with
// the scale "device" a device pixel is one px wide: 640x400 px in mode 6,
// 320x200 in modes 4 and 5 (480x300 and 240x150 pt). The files hold no
// date and no random name: the same screen gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/display_list.h"
#include "platform/snapshot.h"

namespace platform {

enum class picture_format : uint8_t { png, svg, pdf };

// The format a snapshot's file name asks for: its ending .svg or .pdf in
// any case; PNG for every other name.
picture_format picture_format_of(std::string_view name);

// Whether the name ends in the ending of another picture format (.jpg,
// .jpeg, .gif, .eps, .ps, .webp, .tif, .tiff, in any case), for which a
// PNG is written all the same.
bool names_other_picture_format(std::string_view name);

// The list of a screen in graphics mode mode as an SVG (format svg) or PDF
// (pdf) file of the form's size and colours. False when the mode is not a
// graphics mode, the scale is out of range, or the format is PNG.
bool encode_vector_picture(const display_list& list, int16_t mode, snapshot_form form,
                           picture_format format, std::string& out);

}  // namespace platform
