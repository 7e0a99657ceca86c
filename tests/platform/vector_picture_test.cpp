// The vector snapshot's writers, on display lists made by hand: the format
// a name asks for, the page size of each scale, the colours, lines joined
// into paths, glyphs defined once, cells cleared where something was drawn,
// the text with its escapes and Unicode, erasing, and lifted items cut at
// the top of the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display_list.h"
#include "platform/snapshot.h"
#include "platform/vector_picture.h"

namespace {

using platform::drawn_item;
using platform::drawn_kind;
using platform::picture_format;

drawn_item line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour,
                drawn_kind kind = drawn_kind::line) {
    drawn_item item;
    item.kind = kind;
    item.colour = colour;
    item.given = item.drawn = {x1, y1, x2, y2};
    return item;
}

drawn_item glyph(int16_t row, int16_t column, uint8_t code, uint8_t colour) {
    drawn_item item;
    item.kind = drawn_kind::glyph;
    item.colour = colour;
    item.code = code;
    item.row = row;
    item.column = column;
    return item;
}

std::string encoded(const std::vector<drawn_item>& items, int16_t mode, picture_format format,
                    platform::snapshot_form form = {}, uint32_t scrolls = 0) {
    platform::display_list list;
    list.items = items;
    list.scrolls = scrolls;
    std::string out;
    EXPECT_TRUE(platform::encode_vector_picture(list, mode, form, format, out));
    return out;
}

std::string svg(const std::vector<drawn_item>& items, int16_t mode = 6,
                platform::snapshot_form form = {}, uint32_t scrolls = 0) {
    return encoded(items, mode, picture_format::svg, form, scrolls);
}

std::string pdf(const std::vector<drawn_item>& items, int16_t mode = 6,
                platform::snapshot_form form = {}) {
    return encoded(items, mode, picture_format::pdf, form);
}

bool holds(const std::string& file, const std::string& part) {
    return file.find(part) != std::string::npos;
}

int occurrences(const std::string& file, const std::string& part) {
    int n = 0;
    for (std::size_t at = file.find(part); at != std::string::npos; at = file.find(part, at + 1))
        ++n;
    return n;
}

TEST(vector_picture, the_ending_chooses_the_format) {
    struct name_case {
        const char* name;
        picture_format format;
        bool other;  // another picture format's ending: a PNG all the same
    };
    const name_case names[] = {
        {"plot.svg", picture_format::svg, false},     {"PLOT.SVG", picture_format::svg, false},
        {"fig.pdf", picture_format::pdf, false},      {"fig.Pdf", picture_format::pdf, false},
        {"plot.png", picture_format::png, false},     {"plot", picture_format::png, false},
        {"svg", picture_format::png, false},          {"plot.svg.png", picture_format::png, false},
        {"dir.svg/plot", picture_format::png, false}, {"plot.jpg", picture_format::png, true},
        {"plot.JPEG", picture_format::png, true},     {"plot.gif", picture_format::png, true},
        {"plot.eps", picture_format::png, true},      {"plot.ps", picture_format::png, true},
        {"plot.webp", picture_format::png, true},     {"plot.tif", picture_format::png, true},
        {"plot.TIFF", picture_format::png, true},     {"plot.bmp", picture_format::png, false},
    };
    for (const name_case& n : names) {
        EXPECT_EQ(platform::picture_format_of(n.name), n.format) << n.name;
        EXPECT_EQ(platform::names_other_picture_format(n.name), n.other) << n.name;
    }
}

// Display proportions at every scale: 640x400 px (480x300 pt, 96 px an
// inch) times the scale; with the device scale a device pixel one px wide.
TEST(vector_picture, page_sizes) {
    struct size_case {
        int16_t mode;
        int scale;
        const char* svg_size;
        const char* pdf_box;
    };
    const size_case sizes[] = {
        {6, 1, "width=\"640\" height=\"400\"", "/MediaBox[0 0 480 300]"},
        {4, 1, "width=\"640\" height=\"400\"", "/MediaBox[0 0 480 300]"},
        {6, 3, "width=\"1920\" height=\"1200\"", "/MediaBox[0 0 1440 900]"},
        {5, 8, "width=\"5120\" height=\"3200\"", "/MediaBox[0 0 3840 2400]"},
        {6, platform::device_pixels, "width=\"640\" height=\"400\"", "/MediaBox[0 0 480 300]"},
        {4, platform::device_pixels, "width=\"320\" height=\"200\"", "/MediaBox[0 0 240 150]"},
    };
    for (const size_case& s : sizes) {
        SCOPED_TRACE(std::to_string(s.mode) + " at " + std::to_string(s.scale));
        const platform::snapshot_form form{.scale = s.scale};
        const std::string picture = svg({}, s.mode, form);
        EXPECT_TRUE(holds(picture, s.svg_size));
        EXPECT_TRUE(holds(picture, "viewBox=\"0 0 640 400\""));
        EXPECT_TRUE(holds(pdf({}, s.mode, form), s.pdf_box));
    }
}

TEST(vector_picture, nothing_for_a_text_mode_a_scale_out_of_range_or_png) {
    platform::display_list list;
    std::string out = "old";
    EXPECT_FALSE(platform::encode_vector_picture(list, 3, {}, picture_format::svg, out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(platform::encode_vector_picture(list, 6, {.scale = 9}, picture_format::pdf, out));
    EXPECT_FALSE(platform::encode_vector_picture(list, 6, {}, picture_format::png, out));
}

// The background, a line and a glyph in the colours of the PNG snapshot's
// palettes.
TEST(vector_picture, colours_of_the_screen_and_of_paper) {
    using platform::snapshot_palette;
    struct colour_case {
        int16_t mode;
        snapshot_palette palette;
        const char *background, *line, *text;  // SVG
        const char* pdf_background;
    };
    const colour_case cases[] = {
        {4, snapshot_palette::screen, "#000", "#f5f", "#fff", "0 0 0 rg"},
        {5, snapshot_palette::screen, "#000", "#f55", "#fff", "0 0 0 rg"},
        {4, snapshot_palette::print, "#fff", "#8b008b", "#000", "1 1 1 rg"},
        {5, snapshot_palette::print, "#fff", "#8b0000", "#000", "1 1 1 rg"},
    };
    for (const colour_case& c : cases) {
        SCOPED_TRACE(c.mode);
        const platform::snapshot_form form{.palette = c.palette};
        const std::vector<drawn_item> items = {line(0, 0, 9, 0, 2), glyph(2, 2, 'A', 3)};
        const std::string picture = svg(items, c.mode, form);
        EXPECT_TRUE(holds(picture, "<rect width=\"640\" height=\"400\" fill=\"" +
                                       std::string(c.background) + "\"/>"));
        EXPECT_TRUE(holds(picture, "stroke=\"" + std::string(c.line) + "\""));
        EXPECT_TRUE(holds(picture, "<g fill=\"" + std::string(c.text) + "\">"));
        EXPECT_TRUE(holds(pdf(items, c.mode, form), std::string("stream\n") + c.pdf_background));
    }
}

// Lines that meet end to end in one colour are one path, a step straight
// on lengthens the last one, a path back to its start is closed; a single
// pixel is a filled square; another colour is another path, in order.
TEST(vector_picture, lines_joined_into_paths) {
    const std::vector<drawn_item> items = {
        line(10, 10, 20, 10, 1), line(20, 10, 30, 10, 1), line(30, 10, 30, 20, 1),
        line(30, 20, 10, 10, 1), line(40, 40, 50, 41, 1), line(60, 42, 50, 41, 1),
        line(5, 5, 5, 5, 1),     line(0, 100, 7, 100, 2),
    };
    const std::string picture = svg(items, 4);
    EXPECT_TRUE(holds(picture,
                      "<path fill=\"none\" stroke=\"#5ff\" transform=\"translate(.5 .5)\" "
                      "d=\"M10 10h20v10zM40 40l20 2\"/>"))
        << picture;
    EXPECT_TRUE(holds(picture, "<path fill=\"#5ff\" d=\"M5 5h1v1h-1z\"/>"));
    EXPECT_LT(picture.find("#5ff"), picture.find("stroke=\"#f5f\" transform=\"translate(.5 .5)\" "
                                                 "d=\"M0 100h7\""));
    const std::string file = pdf(items, 4);
    EXPECT_TRUE(holds(file, "10 10 m\n30 10 l\n30 20 l\nh\n40 40 m\n60 42 l\nS\n")) << file;
    EXPECT_TRUE(holds(file, "4.5 4.5 1 1 re\nf\n"));
    // Device pixel centres on whole numbers, y down the screen.
    EXPECT_TRUE(holds(file, "1.5 0 0 -1.5 0.75 299.25 cm\n1 w 2 J 2 M\n"));
}

// A glyph is defined once and placed where drawn; a blank one places
// nothing; a cell is cleared to the background only where something was
// drawn in it before.
TEST(vector_picture, glyphs_defined_once_and_cells_cleared_over_drawing) {
    const std::vector<drawn_item> items = {
        glyph(1, 1, 'A', 1), glyph(1, 2, ' ', 1),
        glyph(3, 4, 'A', 1), line(40, 0, 40, 30, 1),  // through the cells of column 5
        glyph(2, 5, '-', 1),
    };
    const std::string picture = svg(items);
    EXPECT_EQ(occurrences(picture, "<path id=\"g65\""), 1);
    EXPECT_EQ(occurrences(picture, "<path id=\"g32\""), 0);
    EXPECT_TRUE(holds(picture, "<path id=\"g45\" d=\"M1 3h5v1h-5z\"/>"));
    EXPECT_TRUE(holds(picture,
                      "<use xlink:href=\"#g65\" x=\"8\" y=\"8\"/>"
                      "<use xlink:href=\"#g65\" x=\"32\" y=\"24\"/>"));
    EXPECT_EQ(occurrences(picture, "<path fill=\"#000\""), 1);
    EXPECT_TRUE(holds(picture,
                      "<path fill=\"#000\" d=\"M40 16h8v8h-8z\"/><use "
                      "xlink:href=\"#g45\" x=\"40\" y=\"16\"/>"));
    const std::string file = pdf(items);
    EXPECT_EQ(occurrences(file, "/Subtype/Form"), 2);
    EXPECT_TRUE(holds(file, "/g45 Do"));
    EXPECT_EQ(occurrences(file, "-.5 -.5 8 8 re f"), 1);
}

// Each run of neighbouring cells is one text, in Unicode from code page
// 437, with what the format gives a meaning escaped; a cell drawn over
// shows its last character.
TEST(vector_picture, the_characters_as_text) {
    const std::vector<drawn_item> items = {
        glyph(0, 3, 'a', 1),  glyph(0, 4, '<', 1), glyph(0, 5, '&', 1),
        glyph(0, 6, 0x94, 1), glyph(0, 7, '(', 1), glyph(0, 8, '\\', 1),
        glyph(0, 10, 'x', 1), glyph(5, 0, 'o', 1), glyph(5, 0, 'n', 1),
    };
    const std::string picture = svg(items);
    EXPECT_TRUE(holds(picture,
                      "<text x=\"24\" y=\"14\" textLength=\"48\" "
                      "lengthAdjust=\"spacingAndGlyphs\">a&lt;&amp;\xC3\xB6(\\</text>"))
        << picture;
    EXPECT_TRUE(holds(picture, ">x</text>"));
    EXPECT_TRUE(holds(picture,
                      "<text x=\"0\" y=\"94\" textLength=\"8\" "
                      "lengthAdjust=\"spacingAndGlyphs\">n</text>"));
    EXPECT_FALSE(holds(picture, ">o</text>"));
    const std::string file = pdf(items);
    EXPECT_TRUE(holds(file, "(a<&\\224\\(\\\\) Tj"));
    EXPECT_TRUE(holds(file, "<94> <00F6>"));
    EXPECT_TRUE(holds(file, "/BaseFont/Courier/ToUnicode"));
    EXPECT_TRUE(holds(file, "3 Tr"));
    // Mode 6 cells are 6 by 12 pt: size 12, Courier's 7.2 pt advance
    // scaled to 6.
    EXPECT_TRUE(holds(file, "/F1 12 Tf\n83.3333 Tz\n1 0 0 1 18 289.5 Tm\n"));
}

// An eraser's line is painted in the background colour, over what was
// drawn.
TEST(vector_picture, erasing_paints_the_background) {
    const std::string picture =
        svg({line(0, 5, 50, 5, 3), line(10, 5, 20, 5, 3, drawn_kind::erase)}, 4);
    EXPECT_TRUE(holds(picture, "stroke=\"#fff\" transform=\"translate(.5 .5)\" d=\"M0 5h50\""));
    EXPECT_TRUE(holds(picture, "stroke=\"#000\" transform=\"translate(.5 .5)\" d=\"M10 5h10\""));
}

// After a scroll every item stands 8 rows higher: a glyph on the top row
// and a line wholly above the screen are gone, a line partly above keeps
// its part from the top row down.
TEST(vector_picture, lifted_items_are_cut_at_the_top) {
    const std::vector<drawn_item> items = {
        glyph(0, 0, 'a', 1),  glyph(1, 0, 'b', 1),      line(3, 0, 3, 7, 1),
        line(5, 2, 5, 20, 1), line(100, 4, 120, 14, 1),
    };
    const std::string picture = svg(items, 6, {}, 1);
    EXPECT_FALSE(holds(picture, ">a</text>"));
    EXPECT_TRUE(holds(picture, "<text x=\"0\" y=\"14\""));
    EXPECT_TRUE(holds(picture, "<use xlink:href=\"#g98\" x=\"0\" y=\"0\"/>"));
    EXPECT_FALSE(holds(picture, "M3 "));
    EXPECT_TRUE(holds(picture, "M5 0v12"));
    // The shallow line's centre comes down to the top of row 8 at x = 107:
    // its part from there, 8 rows higher.
    EXPECT_TRUE(holds(picture, "M107 0l13 6")) << picture;
}

}  // namespace
