// Fitting, resampling and scaling the decoded screen for the views.
#include "views/fitting.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace views {

using platform::screen_image;

pixel_shape device_pixel_shape(const screen_image& screen) {
    // The 640-pixel mode has half as wide pixels on the same screen.
    if (screen.width > 320) return {1, 2};
    return {1, 1};
}

size2 display_size(const screen_image& screen) {
    const pixel_shape shape = device_pixel_shape(screen);
    return {screen.width * shape.width, screen.height * shape.height};
}

int whole_scale_to_fit(const screen_image& screen, int width, int height) {
    const size2 d = display_size(screen);
    if (d.width <= 0 || d.height <= 0) return 1;
    return std::max(1, std::min(width / d.width, height / d.height));
}

screen_image blank_screen(int16_t mode) {
    const platform::mode_facts& facts = platform::facts_of(mode);
    screen_image blank;
    blank.width = facts.width;
    blank.height = facts.height;
    blank.colors = facts.colors;
    blank.index.assign(static_cast<size_t>(blank.width) * blank.height, 0);
    return blank;
}

size2 opening_window_size(const screen_image& screen, int width, int height) {
    const size2 d = display_size(screen);
    const int scale = std::min(4, whole_scale_to_fit(screen, width * 3 / 4, height * 3 / 4));
    return {d.width * scale, d.height * scale};
}

size2 fit_to_grid(const screen_image& screen, int width, int height, int cell_width,
                  int cell_height) {
    const size2 d = display_size(screen);
    if (width <= 0 || height <= 0 || cell_width <= 0 || cell_height <= 0 || d.width <= 0 ||
        d.height <= 0)
        return {0, 0};
    // The grid spans width * cell_width by height * cell_height units; the
    // picture takes the whole of whichever side limits it. Products of
    // terminal sizes and cell sizes stay far inside 64 bits.
    const int64_t grid_w = int64_t{width} * cell_width;
    const int64_t grid_h = int64_t{height} * cell_height;
    int64_t w = width;
    int64_t h = height;
    if (grid_w * d.height <= grid_h * d.width)
        h = grid_w * d.height / (int64_t{d.width} * cell_height);
    else
        w = grid_h * d.width / (int64_t{d.height} * cell_width);
    return {static_cast<int>(std::clamp<int64_t>(w, 1, width)),
            static_cast<int>(std::clamp<int64_t>(h, 1, height))};
}

namespace {

// The source range [first, last) that each of target pixels covers along
// one axis. Shrinking partitions the source, so that every source pixel
// counts for exactly one target pixel (a line neither vanishes nor
// thickens); enlarging takes the source pixel under the target's centre.
struct span_range {
    int first, last;
};

std::vector<span_range> axis_ranges(int source, int target) {
    std::vector<span_range> ranges(static_cast<size_t>(target));
    for (int t = 0; t < target; ++t) {
        span_range& r = ranges[static_cast<size_t>(t)];
        if (target >= source) {
            r.first = static_cast<int>((int64_t{2} * t + 1) * source / (int64_t{2} * target));
            r.last = r.first + 1;
        } else {
            r.first = static_cast<int>(int64_t{t} * source / target);
            r.last = static_cast<int>(int64_t{t + 1} * source / target);
        }
    }
    return ranges;
}

}  // namespace

std::vector<uint8_t> resample_max(const screen_image& screen, int width, int height) {
    if (width <= 0 || height <= 0 || !screen_is_whole(screen)) return {};
    const auto columns = axis_ranges(screen.width, width);
    const auto rows = axis_ranges(screen.height, height);
    const size_t w = static_cast<size_t>(width);
    std::vector<uint8_t> out(w * static_cast<size_t>(height));
    // Each target row first folds its source rows into one row of column
    // maxima, then folds each column range; a target row covering the same
    // source rows as the one above is a copy of it.
    std::vector<uint8_t> folded(static_cast<size_t>(screen.width));
    for (int ty = 0; ty < height; ++ty) {
        const span_range r = rows[static_cast<size_t>(ty)];
        uint8_t* dst = out.data() + static_cast<size_t>(ty) * w;
        if (ty > 0 && r.first == rows[static_cast<size_t>(ty) - 1].first &&
            r.last == rows[static_cast<size_t>(ty) - 1].last) {
            std::memcpy(dst, dst - w, w);
            continue;
        }
        std::fill(folded.begin(), folded.end(), uint8_t{0});
        for (int sy = r.first; sy < r.last; ++sy) {
            const uint8_t* src = screen.index.data() + static_cast<size_t>(sy) * screen.width;
            for (int sx = 0; sx < screen.width; ++sx)
                folded[static_cast<size_t>(sx)] =
                    std::max(folded[static_cast<size_t>(sx)], src[sx]);
        }
        if (width >= screen.width) {
            for (size_t tx = 0; tx < w; ++tx)
                dst[tx] = folded[static_cast<size_t>(columns[tx].first)];
            continue;
        }
        for (size_t tx = 0; tx < w; ++tx) {
            uint8_t m = 0;
            for (int sx = columns[tx].first; sx < columns[tx].last; ++sx)
                m = std::max(m, folded[static_cast<size_t>(sx)]);
            dst[tx] = m;
        }
    }
    return out;
}

namespace {

// Stores one pixel value of n bytes in the host's byte order, as the
// window's memory holds it.
void store_pixel(uint8_t* p, uint32_t value, int n) {
    switch (n) {
    case 1:
        *p = static_cast<uint8_t>(value);
        break;
    case 2: {
        const uint16_t v = static_cast<uint16_t>(value);
        std::memcpy(p, &v, 2);
        break;
    }
    case 3:
        if constexpr (std::endian::native == std::endian::little) {
            p[0] = static_cast<uint8_t>(value);
            p[1] = static_cast<uint8_t>(value >> 8);
            p[2] = static_cast<uint8_t>(value >> 16);
        } else {
            p[0] = static_cast<uint8_t>(value >> 16);
            p[1] = static_cast<uint8_t>(value >> 8);
            p[2] = static_cast<uint8_t>(value);
        }
        break;
    default:
        std::memcpy(p, &value, 4);
        break;
    }
}

// Fills the memory with border and draws the width x height indices at
// their middle, each index a cell_w x cell_h block; what does not fit is
// cut off.
void draw_blocks(const uint8_t* index, int width, int height, int cell_w, int cell_h,
                 std::span<const uint32_t, 4> colors, uint32_t border, const pixel_memory& memory) {
    const int bpp = memory.bytes_per_pixel;
    const size_t row_bytes = static_cast<size_t>(memory.width) * static_cast<size_t>(bpp);

    // One row of border, copied into every row, then the picture over it.
    std::vector<uint8_t> line(row_bytes);
    for (int x = 0; x < memory.width; ++x)
        store_pixel(line.data() + static_cast<size_t>(x) * bpp, border, bpp);
    for (int y = 0; y < memory.height; ++y)
        std::memcpy(memory.pixels + static_cast<size_t>(y) * memory.pitch, line.data(), row_bytes);
    if (index == nullptr) return;

    const int left = (memory.width - width * cell_w) / 2;
    const int top = (memory.height - height * cell_h) / 2;

    // Each picture row becomes one memory row, built once and copied into
    // the cell_h memory rows it covers, and built only when it differs from
    // the row above (an enlarged picture repeats its rows); columns outside
    // are cut off.
    const int x_begin = std::max(0, left);
    const int x_end = std::min(memory.width, left + width * cell_w);
    for (int sy = 0; sy < height; ++sy) {
        const int y_begin = std::max(0, top + sy * cell_h);
        const int y_end = std::min(memory.height, top + (sy + 1) * cell_h);
        if (y_begin >= y_end) continue;
        const uint8_t* src = index + static_cast<size_t>(sy) * width;
        const bool built = sy > 0 && top + (sy - 1) * cell_h >= 0 &&
                           std::memcmp(src, src - width, static_cast<size_t>(width)) == 0;
        for (int x = built ? x_end : x_begin; x < x_end; ++x) {
            const uint8_t i = src[(x - left) / cell_w];
            store_pixel(line.data() + static_cast<size_t>(x) * bpp, colors[i & 3], bpp);
        }
        for (int y = y_begin; y < y_end; ++y)
            std::memcpy(memory.pixels + static_cast<size_t>(y) * memory.pitch +
                            static_cast<size_t>(x_begin) * bpp,
                        line.data() + static_cast<size_t>(x_begin) * bpp,
                        static_cast<size_t>(x_end - x_begin) * bpp);
    }
}

bool memory_is_whole(const pixel_memory& memory) {
    const int bpp = memory.bytes_per_pixel;
    return memory.pixels != nullptr && memory.width > 0 && memory.height > 0 && bpp >= 1 &&
           bpp <= 4 && memory.pitch >= memory.width * bpp;
}

}  // namespace

void draw_scaled(const screen_image& screen, int scale, std::span<const uint32_t, 4> colors,
                 uint32_t border, const pixel_memory& memory) {
    if (!memory_is_whole(memory)) return;
    if (!screen_is_whole(screen)) {
        draw_blocks(nullptr, 0, 0, 1, 1, colors, border, memory);
        return;
    }
    scale = std::clamp(scale, 1, 64);
    const pixel_shape shape = device_pixel_shape(screen);
    draw_blocks(screen.index.data(), screen.width, screen.height, shape.width * scale,
                shape.height * scale, colors, border, memory);
}

void draw_to_fit(const screen_image& screen, std::span<const uint32_t, 4> colors, uint32_t border,
                 const pixel_memory& memory) {
    if (!memory_is_whole(memory)) return;
    if (!screen_is_whole(screen)) {
        draw_blocks(nullptr, 0, 0, 1, 1, colors, border, memory);
        return;
    }
    const size2 fit = fit_to_grid(screen, memory.width, memory.height, 1, 1);
    const std::vector<uint8_t> fitted = resample_max(screen, fit.width, fit.height);
    draw_blocks(fitted.data(), fit.width, fit.height, 1, 1, colors, border, memory);
}

}  // namespace views
