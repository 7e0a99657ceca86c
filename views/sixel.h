// The sixel protocol's picture: a DEC sixel image.
#pragma once

#include <array>
#include <string>

#include "platform/view.h"
#include "views/index_picture.h"

namespace views {

// A sixel image of the picture: colour register i holds palette entry i of
// the first colors entries, every pixel is painted by exactly one register,
// and the raster attributes give the size with square pixels. Empty when
// the picture is not whole.
std::string encode_sixel(const index_picture& picture, const std::array<platform::rgb, 4>& palette,
                         int colors);

}  // namespace views
