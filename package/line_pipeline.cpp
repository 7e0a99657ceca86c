// Line attributes and the line pipeline: the setters of style, width and
// window clipping, the one function that wires the chain of stages, the
// length measure, the dash stage and the wide-line stage.
//
// Every line leaves the package through state.line_head as two integer
// device points. The stages that follow it depend on three attributes:
//
//   width <= 1:  [device-window clip] -> [dash] -> draw_line
//   width  > 1:  [dash] -> wide line -> [device-window clip] -> draw_line
//
// The stages compute in 64-bit integers. Wherever 16-bit coordinates and
// offsets with 32-bit interpolation products do not overflow (every
// on-screen segment), that gives exactly their results; it also keeps the
// arithmetic defined for any coordinates that reach the stages unclipped
// (wide lines, or window clipping off).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "driver/device.h"
#include "package/internal.h"
#include "package/package.h"
#include "platform/pc.h"

namespace package {

namespace {

// Six line styles of four element lengths in device rows; elements 0 and 2
// are gaps, 1 and 3 dashes. Row 0 stands for the solid style and is unused.
constexpr int16_t dash_table[7][4] = {
    {0, 0, 0, 0},      // 0 solid
    {5, 8, 5, 8},      // 1 dashes
    {5, 3, 5, 3},      // 2 short dashes
    {4, 8, 4, 2},      // 3 dash, dot
    {10, 15, 10, 15},  // 4 long dashes
    {10, 6, 10, 6},    // 5 sparse short dashes
    {8, 16, 8, 4},     // 6 long dash, short dash
};
static_assert(std::size(dash_table) == 7);
static_assert(dash_table[1][0] + dash_table[1][1] + dash_table[1][2] + dash_table[1][3] == 26);
static_assert(dash_table[6][0] + dash_table[6][1] + dash_table[6][2] + dash_table[6][3] == 36);

constexpr int16_t min_line_style = 0;
constexpr int16_t max_line_style = 6;
constexpr int16_t min_line_width = 1;
constexpr int16_t max_line_width = 25;

// True once select_line_pipeline has scaled a dash style into the pattern;
// the dash loop advances only through elements of positive length.
bool pattern_has_length() {
    return std::any_of(std::begin(state.dash_pattern), std::end(state.dash_pattern),
                       [](int16_t element) { return element > 0; });
}

}  // namespace

void set_line_style(int16_t style) {
    // The device hook hears the style as the caller gave it, before clamping.
    if (driver::device.dev_style_hook != nullptr) driver::device.dev_style_hook(style);
    state.line_style = std::clamp(style, min_line_style, max_line_style);
    select_line_pipeline();
}

void set_line_width(int16_t width) {
    state.line_width = std::clamp(width, min_line_width, max_line_width);
    select_line_pipeline();
}

void set_window_clipping(int16_t on) {
    state.window_clipping = on;
    select_line_pipeline();
}

void set_linestyle_scale(double) {}

// The only place where the stage pointers are wired. The three setters
// above call it whenever style, width or window clipping change;
// make_view_transformation reaches it through them, so the chain is first
// built there and always matches the attributes afterwards. It also
// resets the dash phase.
void select_line_pipeline() {
    const line_stage draw_line = driver::device.draw_line;
    if (state.line_width <= 1) {
        state.dash_next = draw_line;
        state.wide_next = draw_line;
        state.clip_next = state.line_style != 0 ? dashed_line : draw_line;
        state.line_head = state.window_clipping != 0 ? clip_device_line : state.clip_next;
        state.style_hook = driver::device.dev_style_hook;
    } else {
        // Dashes are cut before widening, and every copy is clipped on its own.
        state.clip_next = draw_line;
        state.wide_next = state.window_clipping != 0 ? clip_device_line : draw_line;
        state.dash_next = wide_line;
        state.line_head = state.line_style != 0 ? dashed_line : wide_line;
        state.style_hook = nullptr;
    }

    // Ten times a pixel's height over its width: 10 at 320 pixels across,
    // 20 at 640.
    const driver::device_record& dev = driver::device;
    state.aspect10 = to_int16_trunc(dev.dev_ndc_height * 10.0 * dev.dev_width /
                                    (dev.dev_ndc_width * dev.dev_height));

    if (state.line_style >= 1 && state.line_style <= max_line_style) {
        for (int i = 0; i < 4; ++i) {
            // Each element grows by the width and turns from rows into the
            // x-pixel units of the length measure. An element is kept at
            // least 1 long so that the dash loop always advances; that
            // only matters for pixels under 0.4 times as tall as wide,
            // which this adapter does not have.
            const int64_t scaled =
                (int64_t{dash_table[state.line_style][i]} + state.line_width) * state.aspect10 / 10;
            state.dash_pattern[i] = saturate_int16(std::max<int64_t>(scaled, 1));
        }
    }

    // After a reset the first dash runs as long as element 0 (the style's
    // gap length); this is deliberate.
    state.dash_left = state.dash_pattern[0];
    state.dash_index = 1;
}

// Approximates the length of (dx, dy) in x-pixel units without a square
// root. b is the vertical extent scaled by ten times the pixel's aspect.
// The divisions truncate and run in exactly this order.
int32_t line_length(int32_t dx, int32_t dy) {
    const int64_t a = std::llabs(int64_t{dx});
    const int64_t b = std::llabs(int64_t{dy} * state.aspect10);
    int64_t length;
    if (a * 10 < b) {
        length = ((a * 25 / b) * a) / 6 + b / 10;
    } else if (a == 0) {
        return 0;
    } else {
        length = ((b / a) * (b / 24)) / 10 + a;
    }
    return static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX));
}

// The dash stage. The phase (dash_index, dash_left) runs on from line to
// line, so the dashes of a polyline continue around its corners. r is the
// length still to cut from this segment; each element that ends inside it
// ends at the point r units before the segment's end.
void dashed_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (state.ends_swapped != 0) {
        // The clip stage reversed the segment: run the pattern from its start.
        std::swap(x1, x2);
        std::swap(y1, y2);
        state.ends_swapped = 0;
    }
    if (state.style_hook != nullptr) {
        // The device dashes by itself.
        state.dash_next(x1, y1, x2, y2);
        return;
    }

    if (!pattern_has_length()) {
        // No style has been chosen yet (the pattern is still all zero):
        // nothing to cut, the segment goes on solid.
        state.dash_next(x1, y1, x2, y2);
        return;
    }

    const int32_t dx = int32_t{x2} - x1;
    const int32_t dy = int32_t{y2} - y1;
    const int32_t length = line_length(dx, dy);
    if (length <= 0) return;

    int64_t r = length;
    int16_t sx = x1;
    int16_t sy = y1;
    while (r > state.dash_left) {
        r -= state.dash_left;
        // 0 < r < length, so the point lies between the two ends.
        const auto px = static_cast<int16_t>(x2 - r * dx / length);
        const auto py = static_cast<int16_t>(y2 - r * dy / length);
        if ((state.dash_index & 1) != 0) {
            state.dash_next(sx, sy, px, py);
        } else {
            sx = px;
            sy = py;
        }
        state.dash_index = static_cast<int16_t>((state.dash_index + 1) & 3);
        state.dash_left = state.dash_pattern[state.dash_index];
    }
    if ((state.dash_index & 1) != 0) state.dash_next(sx, sy, x2, y2);
    state.dash_left = static_cast<int16_t>(state.dash_left - r);
}

// The wide-line stage: a band of parallel copies of the segment, about
// line_width rows across on the physical screen. (ox, oy) is the offset
// across the line, rounded to the nearest integer with halves away from
// zero. Both ends start half an offset back; the copies then walk across
// the band like a line drawer walks along a line: e weighs the columns
// still to take (ox) against the rows (oy), and each copy steps either one
// column or one row, so adjacent copies leave no gaps. ox + oy copies.
void wide_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const int64_t dx = int64_t{x2} - x1;
    const int64_t dy = int64_t{y2} - y1;
    const int64_t length = line_length(static_cast<int32_t>(dx), static_cast<int32_t>(dy));
    if (length <= 0) return;
    const int64_t half = length / 2;
    const int64_t aspect10 = state.aspect10;
    const int64_t width = state.line_width;

    const int64_t across = (aspect10 * dy / 10) * aspect10 / 10 * width;
    int64_t ox = dy > 0 ? (across + half) / length : (across - half) / length;
    int64_t oy = dx > 0 ? -((width * dx + half) / length) : -((width * dx - half) / length);
    if (ox < 0) {
        ox = -ox;
        oy = -oy;
    }

    int64_t ax = x1 - ox / 2;
    int64_t bx = x2 - ox / 2;
    int64_t ay = y1 - (oy >> 1);  // arithmetic shift: toward minus infinity
    int64_t by = y2 - (oy >> 1);
    int64_t step = 1;
    if (oy < 0) {
        step = -1;
        oy = -oy;
    }

    const int64_t count = ox + oy;
    int64_t e = (ox - oy) >> 1;
    for (int64_t i = 0; i < count; ++i) {
        state.wide_next(saturate_int16(ax), saturate_int16(ay), saturate_int16(bx),
                        saturate_int16(by));
        if (e < 0) {
            e += ox;
            ay += step;
            by += step;
        } else {
            e -= oy;
            ++ax;
            ++bx;
        }
    }
}

void print_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    platform::console_printf("draw_line(%d,%d,%d,%d) \n", x1, y1, x2, y2);
}

}  // namespace package
