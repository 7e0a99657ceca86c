// The console's 8x8 character font, in the PC's code page 437 order.
//
// Row 0 is the top of the cell; bit 7 of a row is its leftmost pixel.
// Capitals stand in rows 0 to 6 with their baseline on row 6, so that the
// middle of a glyph is row 3; descenders reach into row 7.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

using glyph_rows = std::array<uint8_t, 8>;

const glyph_rows& glyph(uint8_t code);

// The code whose glyph draws the Unicode character c: ASCII is its own
// code; the picture characters of 0x01-0x1F and 0x7F (smiley U+263A to
// triangle U+25BC, house U+2302) and the letters, signs and box drawings of
// 0x80-0xFF are those of code page 437; the Greek small mu, beta and the
// ohm sign are drawn with the glyphs that stand for them there (micro sign,
// sharp s, capital omega). -1 for a character the code page lacks.
int cp437_code(char32_t c);

// The Unicode character that the glyph of code stands for in code page 437:
// ASCII as itself, the pictures of 0x01-0x1F and 0x7F (smiley U+263A to
// triangle U+25BC, house U+2302), the letters, signs and box drawings of
// 0x80-0xFF; the blank glyph of 0x00 as a space.
char32_t cp437_character(uint8_t code);

}  // namespace platform
