// The drawing side: the four line drawers on lines of every kind, the dash
// and wide-line stages, the device-window clip stage, the point
// transformation with the line pipeline behind it, and text drawn by the
// console in a graphics mode.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "driver/device.h"
#include "package/package.h"
#include "platform/pc.h"

namespace {

struct segment {
    int16_t x1, y1, x2, y2;
};

// Pixels a drawer sets for a line: one more than its major difference.
int64_t pixels_of(const segment& s) {
    const int64_t dx = std::abs(s.x2 - s.x1);
    const int64_t dy = std::abs(s.y2 - s.y1);
    return (dx > dy ? dx : dy) + 1;
}

enum shape : int64_t { horizontal, steep, shallow, diagonal, short_random };

// The lines of one shape on a screen `width` pixels wide, all on the screen.
std::vector<segment> lines_of(shape kind, int16_t width) {
    const auto w = static_cast<int16_t>(width - 1);
    switch (kind) {
    case horizontal:
        return {{0, 100, w, 100}, {w, 101, 0, 101}};
    case steep:
        return {{100, 0, 160, 199}, {160, 199, 100, 0}};
    case shallow:
        return {{0, 20, w, 120}, {w, 120, 0, 20}};
    case diagonal:
        return {{0, 0, 199, 199}, {199, 0, 0, 199}};
    case short_random: {
        // Fixed seed: every run draws the same segments, up to 16 pixels
        // long in either direction, as the points of a dense curve are.
        std::mt19937 random(12345);
        std::uniform_int_distribution<int> x(0, width - 1), y(0, 199), d(-16, 16);
        std::vector<segment> list;
        for (int i = 0; i < 4096; ++i) {
            const int x1 = x(random), y1 = y(random);
            const int x2 = std::clamp(x1 + d(random), 0, width - 1);
            const int y2 = std::clamp(y1 + d(random), 0, 199);
            list.push_back({static_cast<int16_t>(x1), static_cast<int16_t>(y1),
                            static_cast<int16_t>(x2), static_cast<int16_t>(y2)});
        }
        return list;
    }
    }
    return {};
}

const char* shape_name(int64_t kind) {
    static const char* const names[] = {"horizontal", "steep", "shallow", "diagonal",
                                        "short_random"};
    return names[kind];
}

// Arguments: video mode (4 or 6), shape, 1 for the eraser.
void BM_line_drawer(benchmark::State& st) {
    const auto mode = static_cast<int16_t>(st.range(0));
    bench::start_display(mode);
    const bool erase = st.range(2) != 0;
    const driver::line_stage draw = erase ? driver::device.erase_line : driver::device.draw_line;
    const std::vector<segment> lines =
        lines_of(static_cast<shape>(st.range(1)), driver::device.dev_width);
    int64_t pixels_per_pass = 0;
    for (const segment& s : lines) pixels_per_pass += pixels_of(s);
    for (auto _ : st) {
        for (const segment& s : lines) draw(s.x1, s.y1, s.x2, s.y2);
        benchmark::ClobberMemory();
    }
    const auto pixels = static_cast<double>(pixels_per_pass * st.iterations());
    st.counters["pixels/ns"] = benchmark::Counter(pixels / 1e9, benchmark::Counter::kIsRate);
    st.SetLabel(std::string(mode == 6 ? "1-bit " : "2-bit ") + (erase ? "eraser " : "drawer ") +
                shape_name(st.range(1)));
}
BENCHMARK(BM_line_drawer)
    ->ArgsProduct({{4, 6}, {horizontal, steep, shallow, diagonal, short_random}, {0}});
BENCHMARK(BM_line_drawer)->ArgsProduct({{4, 6}, {shallow, short_random}, {1}});

// The segments of a closed curve around the screen: a polygon of 64
// corners that crosses the plot's clip window, in device coordinates.
std::vector<segment> ring_segments(int16_t width, int radius_x, int radius_y) {
    std::vector<segment> list;
    int16_t px = 0, py = 0;
    for (int i = 0; i <= 64; ++i) {
        const double a = i * (6.283185307179586 / 64);
        const auto x = static_cast<int16_t>(width / 2 + static_cast<int>(radius_x * std::cos(a)));
        const auto y = static_cast<int16_t>(100 + static_cast<int>(radius_y * std::sin(a)));
        if (i > 0) list.push_back({px, py, x, y});
        px = x;
        py = y;
    }
    return list;
}

// One pass of a line stage over the segments an iteration.
void run_stage(benchmark::State& st, package::line_stage stage, const std::vector<segment>& lines) {
    for (auto _ : st) {
        for (const segment& s : lines) stage(s.x1, s.y1, s.x2, s.y2);
    }
    st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(lines.size()));
}

// The dash stage on its own (drawing behind it), styles 1, 3 and 6, width 1.
void BM_dash_stage(benchmark::State& st) {
    bench::start_plot_view(6);
    package::set_window_clipping(0);
    package::set_line_style(static_cast<int16_t>(st.range(0)));
    run_stage(st, package::dashed_line, ring_segments(640, 250, 90));
}
BENCHMARK(BM_dash_stage)->Arg(1)->Arg(3)->Arg(6);

// The wide-line stage with clipping behind it, widths 2, 5 and 25.
void BM_wide_stage(benchmark::State& st) {
    bench::start_plot_view(4);
    package::set_line_width(static_cast<int16_t>(st.range(0)));
    run_stage(st, package::wide_line, ring_segments(320, 120, 80));
}
BENCHMARK(BM_wide_stage)->Arg(2)->Arg(5)->Arg(25);

// The device-window clip stage on segments inside, crossing and outside
// the plot's window (a ring larger than the window).
void BM_clip_device_line(benchmark::State& st) {
    bench::start_plot_view(6);
    run_stage(st, package::clip_device_line,
              ring_segments(640, static_cast<int>(st.range(0)), 120));
    st.SetLabel(st.range(0) < 300 ? "crossing" : "mostly outside");
}
BENCHMARK(BM_clip_device_line)->Arg(250)->Arg(600);

// move_abs_3 to the first point, then line_abs_3 through the rest: the
// viewing matrix, the clip stage and the drawer for every point of a
// 1000-point curve under parallel projection.
void BM_move_line_per_point(benchmark::State& st) {
    bench::start_plot_view(static_cast<int16_t>(st.range(0)));
    constexpr int points = 1000;
    std::vector<double> ys(points);
    for (int i = 0; i < points; ++i) ys[static_cast<std::size_t>(i)] = bench::damped_sine(i);
    for (auto _ : st) {
        package::move_abs_3(0.0, ys[0], 0.0);
        for (int i = 1; i < points; ++i)
            package::line_abs_3(i * 0.02, ys[static_cast<std::size_t>(i)], 0.0);
    }
    st.SetItemsProcessed(st.iterations() * points);
}
BENCHMARK(BM_move_line_per_point)->Arg(4)->Arg(6);

// Text in graphics mode: the cursor placed on a cell, then the glyphs drawn
// by the console's teletype, as the axis numbers and labels are written.
void BM_glyph_writer(benchmark::State& st) {
    bench::start_display(static_cast<int16_t>(st.range(0)));
    constexpr const char* label = "-0.25";
    int64_t characters = 0;
    int16_t row = 0;
    for (auto _ : st) {
        driver::set_text_cursor(16, static_cast<int16_t>(8 * row + 3));
        driver::device.dev_puts(label);
        row = static_cast<int16_t>((row + 1) % 24);
        characters += 5;
        // The console keeps what it was sent for the test seam: drop it.
        if (row == 0) benchmark::DoNotOptimize(platform::testing::take_console_output());
    }
    st.SetItemsProcessed(characters);
}
BENCHMARK(BM_glyph_writer)->Arg(4)->Arg(6);

}  // namespace
