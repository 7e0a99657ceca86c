// The four frame-buffer line drawers: 2-bit drawer and eraser (modes 4 and
// 5, four pixels a byte), 1-bit drawer and eraser (mode 6, eight pixels a
// byte). They are reached only through device.draw_line and
// device.erase_line, which driver_start sets.
//
// All four run one integer line algorithm, draw_with<traits>; the traits
// say how wide a pixel is and whether a pixel is set or cleared.

#include <cstdint>

#include "driver/device.h"
#include "platform/display_list.h"
#include "platform/modes.h"
#include "platform/pc.h"

namespace driver {
namespace {

constexpr int32_t screen_rows = 200;
constexpr int32_t row_bytes = 80;

// One row down from an even row, and from an odd one (80 - 0x2000 as a
// 16-bit value).
constexpr uint16_t down_from_even = 0x2000;
constexpr uint16_t down_from_odd = 0xE050;

template <int pixel_bits_, bool erase_>
struct drawer_traits {
    static constexpr int pixel_bits = pixel_bits_;           // 2 or 1
    static constexpr int x_shift = pixel_bits == 2 ? 2 : 3;  // byte of pixel x is x >> x_shift
    // Pixel x is number x & x_in_byte in its byte.
    static constexpr int32_t x_in_byte = (1 << x_shift) - 1;
    static constexpr int32_t screen_width = row_bytes << x_shift;
    static constexpr bool erase = erase_;  // clear the pen's bits instead of setting them
};

using two_bit_drawer = drawer_traits<2, false>;
using two_bit_eraser = drawer_traits<2, true>;
using one_bit_drawer = drawer_traits<1, false>;
using one_bit_eraser = drawer_traits<1, true>;

// The drawers' screens are the modes' (modes 4 and 5: 2 bits, mode 6: 1).
static_assert(two_bit_drawer::screen_width == 320);
static_assert(one_bit_drawer::screen_width == 640);
static_assert(platform::facts_of(4).bits_per_pixel == two_bit_drawer::pixel_bits &&
              platform::facts_of(4).width == two_bit_drawer::screen_width &&
              platform::facts_of(4).row_bytes() == row_bytes);
static_assert(platform::facts_of(6).bits_per_pixel == one_bit_drawer::pixel_bits &&
              platform::facts_of(6).width == one_bit_drawer::screen_width);

// Where a line starts drawing and how it goes on: the error term and the
// increments of the traced line, and the first pixel of it that lies on
// the screen.
struct line_plan {
    int16_t x, y;          // first pixel to write, on the screen
    bool steep;            // y is the major direction (|dy| > dx)
    bool up;               // y decreases along the trace
    int32_t steps;         // pixels after the first one
    int32_t e;             // error term after the first pixel
    int32_t minor2;        // 2 * minor difference: taken off e on a plain step
    int32_t major_minor2;  // 2 * (major - minor difference): added to e on a minor step
};

// Floor of a / b for b > 0.
int64_t floor_div(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Ceiling of a / b for b > 0.
int64_t ceil_div(int64_t a, int64_t b) { return -floor_div(-a, b); }

// The counts k with 0 <= start + step * k < limit, step being +1 or -1.
struct k_range {
    int64_t lo, hi;
};

k_range within(int32_t start, int32_t step, int32_t limit) {
    if (step > 0) return {-int64_t{start}, int64_t{limit} - 1 - start};
    return {int64_t{start} - (limit - 1), int64_t{start}};
}

// Plans the line from (x1, y1) to (x2, y2) on a screen `width` pixels wide.
// Returns false when no pixel of it lies on the screen.
//
// The line is traced from the end with the smaller x (from (x1, y1) when
// both x are equal) over M = |major difference| steps; after step i the
// minor coordinate has moved m(i) = floor((2N*i + M) / (2M)) times, N being
// |minor difference|, and the error term is e(i) = M - 2N(i + 1) + 2M m(i).
// These are exactly the values the stepping of draw_with reaches (the minor
// coordinate moves when e <= 0), so a line with an end off the screen can
// start at the first on-screen step with the same state and run only as far
// as it stays on the screen: it sets exactly the on-screen pixels of the
// whole line, and nothing else. As both coordinates move monotonically, the
// on-screen steps form one unbroken run.
bool plan_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t width, line_plan& plan) {
    int32_t xs = x1, ys = y1;
    int32_t dx = int32_t{x2} - x1, dy = int32_t{y2} - y1;
    if (dx < 0) {
        xs = x2;
        ys = y2;
        dx = -dx;
        dy = -dy;
    }
    plan.up = dy < 0;
    const int32_t ady = plan.up ? -dy : dy;
    plan.steep = dx < ady;
    const int32_t major = plan.steep ? ady : dx;
    const int32_t minor = plan.steep ? dx : ady;
    plan.minor2 = 2 * minor;
    plan.major_minor2 = 2 * (major - minor);

    const auto on_screen = [width](int32_t x, int32_t y) {
        return x >= 0 && x < width && y >= 0 && y < screen_rows;
    };
    if (on_screen(x1, y1) && on_screen(x2, y2)) {
        plan.x = static_cast<int16_t>(xs);
        plan.y = static_cast<int16_t>(ys);
        plan.steps = major;
        plan.e = major - 2 * minor;
        return true;
    }
    if (major == 0) return false;  // a single point, off the screen

    // Steps whose major coordinate is on the screen, then those whose minor
    // coordinate is.
    const int32_t ystep = plan.up ? -1 : 1;
    const k_range along = plan.steep ? within(ys, ystep, screen_rows) : within(xs, 1, width);
    const k_range across = plan.steep ? within(xs, 1, width) : within(ys, ystep, screen_rows);
    int64_t lo = along.lo > 0 ? along.lo : 0;
    int64_t hi = along.hi < major ? along.hi : major;
    const int64_t m2 = 2 * int64_t{major}, n2 = 2 * int64_t{minor};
    if (minor == 0) {
        if (across.lo > 0 || across.hi < 0) return false;
    } else {
        // m(i) >= across.lo  <=>  2N i >= 2M across.lo - M
        // m(i) <= across.hi  <=>  2N i <  2M (across.hi + 1) - M
        const int64_t first = ceil_div(m2 * across.lo - major, n2);
        const int64_t last = floor_div(m2 * (across.hi + 1) - major - 1, n2);
        if (first > lo) lo = first;
        if (last < hi) hi = last;
    }
    if (lo > hi) return false;

    const int64_t moved = floor_div(n2 * lo + major, m2);
    const int64_t u = (plan.steep ? ys : xs) + (plan.steep ? ystep : 1) * lo;
    const int64_t v = (plan.steep ? xs : ys) + (plan.steep ? 1 : ystep) * moved;
    plan.x = static_cast<int16_t>(plan.steep ? v : u);
    plan.y = static_cast<int16_t>(plan.steep ? u : v);
    plan.steps = static_cast<int32_t>(hi - lo);
    plan.e = static_cast<int32_t>(major - n2 * (lo + 1) + m2 * moved);
    return true;
}

// A line about to be drawn, to the display list, with its first and last
// pixel on the screen, found from the line's plan (kept out of draw_with so
// that the drawing itself carries no more than the test of whether a list
// is kept). After s steps from the plan's first pixel the minor coordinate
// has moved m(lo + s) - m(lo) = floor((2M - 2N - e + 2N s) / 2M) times (see
// plan_line; e is the plan's error term, lo its first step). When both ends
// are on the screen the plan starts at the traced end with e = M - 2N and
// runs M steps, so the minor coordinate has moved N times at the last one:
// the pixels reported are the line's ends.
template <class traits>
[[gnu::noinline]] void report(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t ink,
                              const line_plan& plan) {
    const auto kind = traits::erase ? platform::drawn_kind::erase : platform::drawn_kind::line;
    const auto colour = static_cast<uint8_t>(ink >> (8 - traits::pixel_bits));
    int32_t end_x = plan.x, end_y = plan.y;
    if (plan.steps > 0) {
        const int64_t m2 = int64_t{plan.minor2} + plan.major_minor2;
        const int64_t moved =
            floor_div(m2 - plan.minor2 - plan.e + int64_t{plan.minor2} * plan.steps, m2);
        const int32_t ystep = plan.up ? -1 : 1;
        end_x += plan.steep ? static_cast<int32_t>(moved) : plan.steps;
        end_y += ystep * (plan.steep ? plan.steps : static_cast<int32_t>(moved));
    }
    // The trace runs from the end with the smaller x.
    platform::device_line drawn{plan.x, plan.y, static_cast<int16_t>(end_x),
                                static_cast<int16_t>(end_y)};
    if (x2 < x1) drawn = {drawn.x2, drawn.y2, drawn.x1, drawn.y1};
    platform::report_line(kind, colour, {x1, y1, x2, y2}, drawn);
}

// The line drawer.
//
// A pixel is a bit mask p within the byte at address a of the frame buffer;
// the pen's mask for the leftmost pixel of a byte is `ink` (the colour in
// bits 7-6 for two bits a pixel, 0x80 for one). Stepping right shifts p by
// one pixel; when it falls out of the byte, p becomes ink and a moves on one
// byte. Stepping one row adds the row step s to a, and s becomes t - s: the
// steps alternate between the two interlaced halves without a test of the
// row (going down: 0x2000 from an even row, 0xE050 from an odd one, t = 80;
// going up: each 80 lower, t = -80). The address is 16-bit and wraps as the
// machine's does; the pixels written always lie on the screen, so it stays
// within the buffer.
//
// The line is traced from its left end (see plan_line), one major step at a
// time. The error term e is 2 * major times the distance from the true line
// to the midpoint between the traced pixel's minor coordinate and the next
// one, taken at the next major step: e <= 0 means the true line passes at or
// beyond that midpoint, so the minor coordinate steps as well (at a tie,
// e == 0, it steps) and 2 * (major - minor) is added to e; otherwise 2 *
// minor is taken off. It starts at major - 2 * minor. A step costs a few additions, a shift and a
// compare: no multiplication or division. Horizontal runs are written a
// whole byte at a time between their partial end bytes.
//
// The erasers clear, along the same pixels, the bits that the matching
// drawer would set: they keep the drawer's mask and write AND NOT. (For one
// bit a pixel a whole byte becomes 0xFF or 0.)
template <class traits>
void draw_with(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    constexpr int bits = traits::pixel_bits;
    const uint8_t ink = bits == 2 ? static_cast<uint8_t>(device.dev_color_bits & 0xC0) : 0x80;
    // Colour 0 has no bits to set or clear: the line changes nothing.
    if (ink == 0) return;
    // Rightmost pixel of a byte, and all pixels of a byte, in the pen.
    const uint8_t last = static_cast<uint8_t>(ink >> (8 - bits));
    const uint8_t fill = static_cast<uint8_t>(bits == 2 ? last * 0x55 : 0xFF);

    line_plan plan;
    if (!plan_line(x1, y1, x2, y2, traits::screen_width, plan)) return;
    if (platform::display_list_kept()) report<traits>(x1, y1, x2, y2, ink, plan);

    uint8_t* const fb = platform::frame_buffer();
    const auto put = [fb](uint16_t at, uint8_t mask) {
        if constexpr (traits::erase) {
            fb[at] = static_cast<uint8_t>(fb[at] & ~mask);
        } else {
            fb[at] = static_cast<uint8_t>(fb[at] | mask);
        }
    };

    uint16_t a = static_cast<uint16_t>(platform::row_offset(plan.y) + (plan.x >> traits::x_shift));
    uint8_t p = static_cast<uint8_t>(ink >> (bits * (plan.x & traits::x_in_byte)));
    uint16_t s = (plan.y & 1) ? down_from_odd : down_from_even;
    uint16_t t = row_bytes;
    if (plan.up) {
        s = static_cast<uint16_t>(s - row_bytes);
        t = static_cast<uint16_t>(-row_bytes);
    }
    put(a, p);

    const auto move_row = [&] {
        a = static_cast<uint16_t>(a + s);
        s = static_cast<uint16_t>(t - s);
    };
    const auto step_right = [&] {
        p = static_cast<uint8_t>(p >> bits);
        if (p == 0) {
            p = ink;
            a = static_cast<uint16_t>(a + 1);
        }
    };

    int32_t n = plan.steps;
    if (plan.minor2 == 0 && plan.steep) {  // vertical
        for (; n > 0; --n) {
            move_row();
            put(a, p);
        }
        return;
    }
    if (plan.minor2 == 0) {  // horizontal: the start byte, whole bytes, the tail
        while (p != last) {
            if (n == 0) return;
            --n;
            p = static_cast<uint8_t>(p >> bits);
            put(a, p);
        }
        for (int32_t k = n >> traits::x_shift; k > 0; --k) {
            a = static_cast<uint16_t>(a + 1);
            put(a, fill);
        }
        n &= traits::x_in_byte;
        a = static_cast<uint16_t>(a + 1);
        if constexpr (bits == 1 && !traits::erase) {
            // The leftmost n pixels in one write.
            if (n > 0) put(a, static_cast<uint8_t>(device.dev_left_masks[n]));
        } else {
            for (p = ink; n > 0; --n) {
                put(a, p);
                p = static_cast<uint8_t>(p >> bits);
            }
        }
        return;
    }
    // Steep lines step a row each time, shallow ones a pixel right.
    int32_t e = plan.e;
    const auto trace = [&](auto major_step, auto minor_step) {
        for (; n > 0; --n) {
            major_step();
            if (e > 0) {
                e -= plan.minor2;
            } else {
                e += plan.major_minor2;
                minor_step();
            }
            put(a, p);
        }
    };
    if (plan.steep) {
        trace(move_row, step_right);
    } else {
        trace(step_right, move_row);
    }
}

}  // namespace

void draw_2bit(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    draw_with<two_bit_drawer>(x1, y1, x2, y2);
}
void erase_2bit(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    draw_with<two_bit_eraser>(x1, y1, x2, y2);
}
void draw_1bit(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    draw_with<one_bit_drawer>(x1, y1, x2, y2);
}
void erase_1bit(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    draw_with<one_bit_eraser>(x1, y1, x2, y2);
}

}  // namespace driver
