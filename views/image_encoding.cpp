// The index picture as PNG, and base64.
#include "views/image_encoding.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/png_writer.h"

namespace views {

namespace {

// Turns palette indices into a small indexed PNG and arbitrary bytes into base64 text, both built
// in memory. The PNG path checks the picture, limits the indices to the palette, packs them into
// bits and hands the rows to the platform encoder.
constexpr char base64_digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

bool indexed_png(const index_picture& picture, const std::array<platform::rgb, 4>& palette,
                 int colors, platform::png_bytes& out) {
    // Cleared before the check, so a picture that is not whole leaves no earlier bytes in out.
    out = {};
    if (!picture_is_whole(picture)) return false;
    colors = std::clamp(colors, 2, 4);
    // The rows packed at 2 or 1 bits a pixel, every index kept inside the
    // PNG's palette.
    const int depth = colors > 2 ? 2 : 1;
    const uint8_t top = static_cast<uint8_t>(colors - 1);
    // A copy, since the picture's span is read-only; entries beyond width * height are left out.
    std::vector<uint8_t> index(
        picture.index.begin(),
        picture.index.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(picture.width) *
                                                            static_cast<size_t>(picture.height)));
    // With two colours top is 1, so indices 2 and 3 both become 1 and fit in one bit.
    for (uint8_t& i : index) i = std::min<uint8_t>(i & 3, top);
    const platform::packed_rows packed =
        platform::pack_indices(index, picture.width, picture.height, depth);
    // image only points into palette and packed, so packed must live until the encoder returns.
    const platform::png_picture image{
        picture.width, picture.height, depth,
        std::span<const platform::rgb>(palette.data(), static_cast<size_t>(colors)),
        packed.rows.data()};
    return platform::encode_indexed_png(image, out);
}

std::string base64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts to uint8_t keep bytes above 127 from being sign-extended over their
        // neighbours.
        const uint32_t v = uint32_t{static_cast<uint8_t>(bytes[i])} << 16 |
                           uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8 |
                           uint32_t{static_cast<uint8_t>(bytes[i + 2])};
        for (int s = 18; s >= 0; s -= 6) out += base64_digits[(v >> s) & 63];
    }
    // One or two bytes remain, with zero bits filling the last digit: "M" gives "TQ==", "Ma" gives
    // "TWE=".
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const uint32_t v = uint32_t{static_cast<uint8_t>(bytes[i])} << 16 |
                           (two ? uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8 : 0u);
        out += base64_digits[(v >> 18) & 63];
        out += base64_digits[(v >> 12) & 63];
        out += two ? base64_digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace views
