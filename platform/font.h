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

}  // namespace platform
