// Private to the PNG reader: the decoder the build has (libpng, or zlib and
// the reader's own code where libpng is not at hand).
#pragma once

#include <string_view>

#include "tests/support/png_picture.h"

namespace support::detail {

// Decodes the PNG that bytes hold into result; result not ok when they are
// not one.
void decode(std::string_view bytes, png_picture& result);

}  // namespace support::detail
