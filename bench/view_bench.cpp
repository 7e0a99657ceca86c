// Presenting the screen: what each view computes for one key wait, from
// the decoded screen to the bytes written or the pixels of the window, at
// common and at large sizes. The writing itself (the terminal's or the X
// server's work) is not measured.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/view.h"
#include "views/fitting.h"
#include "views/kitty.h"
#include "views/sixel.h"
#include "views/text_view.h"

namespace {

using platform::rgb;
using platform::screen_image;

constexpr std::array<rgb, 4> palette{
    {{0, 0, 0}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0xFF}}};

// A plot-like screen: a frame, a grid every 20 pixels, a curve and a few
// text-sized blots; or, for the worst case, noise in every pixel.
screen_image make_screen(int width, bool noise) {
    screen_image s;
    s.width = width;
    s.height = 200;
    s.colors = width > 320 ? 2 : 4;
    s.palette = palette;
    s.index.assign(static_cast<size_t>(width) * 200, 0);
    const int top = s.colors - 1;
    std::mt19937 random(42);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t& p = s.index[static_cast<size_t>(y) * width + x];
            if (noise) {
                p = static_cast<uint8_t>(random() % static_cast<unsigned>(s.colors));
            } else if (x == 0 || y == 0 || x == width - 1 || y == 199 || x % 20 == 0 ||
                       y % 20 == 0 || y == 100 + (x * x / width) % 80 || (y < 8 && x % 9 < 6)) {
                p = static_cast<uint8_t>(top);
            }
        }
    return s;
}

enum kind : int64_t { sixel, kitty, braille, half_blocks };

// The text view's picture of w x h dots in a terminal that just holds it.
std::string text_view(const screen_image& s, views::text_symbols symbols, int w, int h) {
    const views::cell_pixels cell = views::symbol_cell(symbols);
    const int columns = (w + cell.across - 1) / cell.across, rows = (h + cell.down - 1) / cell.down;
    return views::encode_text_view(s, {{w, h}, 0, 0, columns, rows}, symbols, true);
}

// Args: kind, screen width (320 or 640), target width, target height,
// noise (0 or 1). The target is the picture's size in pixels (dots of the
// character cells for the text view).
void present_in_terminal(benchmark::State& state) {
    const auto k = static_cast<kind>(state.range(0));
    const screen_image s = make_screen(static_cast<int>(state.range(1)), state.range(4) != 0);
    const int w = static_cast<int>(state.range(2)), h = static_cast<int>(state.range(3));
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out;
        if (k == braille || k == half_blocks) {
            out = text_view(
                s, k == braille ? views::text_symbols::braille : views::text_symbols::half_blocks,
                w, h);
        } else {
            const std::vector<uint8_t> pixels = views::resample_max(s, w, h);
            const views::index_picture picture{pixels, w, h};
            out = k == sixel ? views::encode_sixel(picture, s.palette, s.colors)
                             : views::encode_kitty(picture, s.palette, s.colors);
        }
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void terminal_sizes(benchmark::internal::Benchmark* b) {
    for (int64_t noise : {0, 1}) {
        for (int64_t k : {sixel, kitty}) {
            b->Args({k, 320, 736, 460, noise});    // 80x24 cells of 10x20
            b->Args({k, 640, 1904, 1190, noise});  // a full-screen terminal
        }
        b->Args({half_blocks, 320, 76, 48, noise});    // 80x24
        b->Args({half_blocks, 640, 320, 200, noise});  // 320x100
        b->Args({braille, 320, 153, 96, noise});       // 80x24
        b->Args({braille, 640, 320, 200, noise});      // 160x50
    }
}

BENCHMARK(present_in_terminal)->Apply(terminal_sizes)->Unit(benchmark::kMillisecond);

// Args: screen width, window width, window height: the window's pixels (4
// bytes each) for one key wait, the screen filling the window.
void present_in_window(benchmark::State& state) {
    const screen_image s = make_screen(static_cast<int>(state.range(0)), false);
    const int w = static_cast<int>(state.range(1)), h = static_cast<int>(state.range(2));
    std::vector<uint32_t> memory(static_cast<size_t>(w) * h);
    const std::array<uint32_t, 4> colors{0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};
    for (auto _ : state) {
        views::draw_to_fit(s, colors, 0,
                           {reinterpret_cast<uint8_t*>(memory.data()), w, h, w * 4, 4});
        benchmark::DoNotOptimize(memory.data());
    }
}

BENCHMARK(present_in_window)
    ->Args({320, 960, 600})
    ->Args({640, 1280, 800})
    ->Args({640, 1279, 799})   // between whole scales
    ->Args({320, 3840, 2160})  // a 4K desktop, full screen
    ->Unit(benchmark::kMillisecond);

}  // namespace
