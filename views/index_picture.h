// The picture the terminal encoders take: the screen's palette indices,
// already resampled to the size the picture is shown at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace views {

// Palette indices, row by row from the top.
struct index_picture {
    std::span<const uint8_t> index;  // width * height entries, each 0..3
    int width;
    int height;
};

// Whether the picture has a size and an index for every pixel; an encoder
// given anything else writes nothing.
inline bool picture_is_whole(const index_picture& p) {
    return p.width > 0 && p.height > 0 &&
           p.index.size() >= static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height);
}

}  // namespace views
