// The kitty protocol's picture: a kitty graphics image.
#pragma once

#include <array>
#include <string>

#include "platform/view.h"
#include "views/index_picture.h"

namespace views {

// The command that removes every image the terminal shows, its answer
// suppressed: sent before each image, and when the terminal is put back.
inline constexpr char kitty_remove_images[] = "\x1b_Ga=d,d=A,q=2\x1b\\";

// A kitty graphics image placed at the cursor without moving it: an indexed
// PNG (one entry per palette colour, of the first colors entries) sent in
// base64 chunks of at most 4096 bytes, with the terminal's answers
// suppressed. Preceded by the removal of earlier images. Empty when the
// picture is not whole or cannot be encoded.
std::string encode_kitty(const index_picture& picture, const std::array<platform::rgb, 4>& palette,
                         int colors);

}  // namespace views
