// What the vector writers paint, made once from the display list: the
// screen's visible items in drawing order, in runs of one kind and one
// colour, the lines joined into paths, the characters' cells and the text
// runs. Private to platform/ (vector_scene.cpp, svg_writer.cpp,
// pdf_writer.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display_list.h"
#include "platform/snapshot.h"
#include "platform/text_bytes.h"
#include "platform/vector_picture.h"

namespace platform {

// A device pixel, by the column and row it has on the screen now.
struct scene_point {
    int16_t x = 0, y = 0;
    bool operator==(const scene_point&) const = default;
};

// The points first to first + count - 1: a path through their pixels'
// centres, or a single pixel when count is 1.
struct scene_path {
    uint32_t first = 0, count = 0;
};

// A character drawn in a cell; clears: something was drawn in the cell
// before, so its unlit glyph pixels are painted in the background colour.
struct scene_glyph {
    int16_t row = 0, column = 0;
    uint8_t code = 0;
    bool clears = false;
};

enum class run_kind : uint8_t { lines, glyphs };

// Items of one kind painted in one palette colour, one after another: the
// paths (lines) or glyphs first to first + count - 1. Within a run of
// lines the order does not matter, since painting a colour over itself
// changes nothing; a run of glyphs is painted in its order, since a
// clearing glyph paints its unlit pixels in the background colour.
struct scene_run {
    run_kind kind = run_kind::lines;
    uint8_t colour = 0;
    uint32_t first = 0, count = 0;
};

// Characters in consecutive cells of a row, each the last drawn in its
// cell: codes in code page 437.
struct text_run {
    int16_t row = 0, column = 0;
    std::string codes;
};

// A glyph's lit pixels as rectangles (x, y from the cell's top left, w, h
// in pixels): each run of lit pixels in a row, joined with the same run in
// the rows below it.
struct glyph_rectangle {
    uint8_t x = 0, y = 0, w = 0, h = 0;
};
struct glyph_rectangles {
    std::array<glyph_rectangle, 32> at{};
    int count = 0;
};
glyph_rectangles rectangles_of(uint8_t code);

struct vector_scene {
    // The mode's screen (modes.h): device pixels across and down, and how
    // many units of the 640x400 display a device pixel is wide and tall.
    int device_width = 640, device_height = 200;
    int shown_across = 1, shown_down = 2;
    std::array<rgb, 4> colours{};
    std::vector<scene_run> runs;
    std::vector<scene_path> paths;
    std::vector<scene_point> points;
    std::vector<scene_glyph> glyphs;
    std::vector<text_run> texts;
    // The shapes of the glyphs drawn, each made once: shapes[shape_of[code]],
    // shape_of[code] -1 for a code not drawn.
    std::array<int16_t, 256> shape_of{};
    std::vector<glyph_rectangles> shapes;

    // Whether the glyph of code is drawn and lights a pixel.
    bool lights(uint8_t code) const {
        return shape_of[code] >= 0 && shapes[static_cast<std::size_t>(shape_of[code])].count > 0;
    }
    const glyph_rectangles& shape(uint8_t code) const {
        return shapes[static_cast<std::size_t>(shape_of[code])];
    }
};

// The scene of a screen in graphics mode mode; false for any other mode.
bool make_scene(const display_list& list, int16_t mode, snapshot_palette palette,
                vector_scene& scene);

// The page in the file's units (SVG px, PDF pt): the form's scale times
// 640x400 px (480x300 pt), or a device pixel one px wide for the device
// scale. False when the scale is out of range.
struct page_size {
    double width = 0, height = 0;
};
bool page_of(const vector_scene& scene, snapshot_form form, picture_format format, page_size& page);

// A real number in decimal, rounded to four places, without trailing zeros
// or an exponent (PDF has none): 0.75, 289.5, 83.3333. Held within
// +-1e9.
void append_decimal(std::string& out, double value);

// The writers (svg_writer.cpp, pdf_writer.cpp).
void write_svg(const vector_scene& scene, page_size page, std::string& out);
void write_pdf(const vector_scene& scene, page_size page, std::string& out);

}  // namespace platform
