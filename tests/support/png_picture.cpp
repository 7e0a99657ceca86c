// PNG pictures compared and read from files; the decoding is in
// png_decode_libpng.cpp, or png_decode_zlib.cpp where libpng is not at hand.
#include "tests/support/png_picture.h"

#include <cstdio>

#include "tests/support/png_decode.h"

namespace support {

bool same_color(platform::rgb a, platform::rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

bool operator==(const png_picture& a, const png_picture& b) {
    if (a.width != b.width || a.height != b.height || a.index != b.index) return false;
    if (a.palette.size() != b.palette.size()) return false;
    for (std::size_t i = 0; i < a.palette.size(); ++i)
        if (!same_color(a.palette[i], b.palette[i])) return false;
    return true;
}

png_picture decode_png(std::string_view bytes) {
    png_picture result;
    detail::decode(bytes, result);
    return result;
}

png_picture read_png(const std::string& path) {
    std::string bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return {};
    char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, n);
    std::fclose(f);
    return decode_png(bytes);
}

}  // namespace support
