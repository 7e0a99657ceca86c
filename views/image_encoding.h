// Encodings of the picture that terminal protocols share: the index
// picture as an indexed PNG file, and bytes as base64 text.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/png_writer.h"
#include "platform/view.h"
#include "views/index_picture.h"

namespace views {

// The picture as an indexed PNG file: one palette entry for each of the
// first colors entries of palette (2 to 4; fewer count as 2, more as 4), at
// 2 bits a pixel for more than two colours and 1 bit for two, every index
// kept inside that palette (the highest entry for any index above it).
// False, and out empty, when the picture is not whole or cannot be
// encoded.
bool indexed_png(const index_picture& picture, const std::array<platform::rgb, 4>& palette,
                 int colors, platform::png_bytes& out);

// The bytes in base64 (the standard alphabet, "=" padding).
std::string base64(std::string_view bytes);

}  // namespace views
