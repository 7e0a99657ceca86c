// Fuzz target: the four frame-buffer line drawers and the device-window
// clip stage, with any 16-bit coordinates.
//
// Each input is a starting fill of the frame buffer and a short sequence of
// operations: a line through one of the drawers in one of the colours, or a
// segment through clip_device_line against any device clip window, whose
// result is drawn as well. After every operation the whole 16 KB buffer must
// equal a plain reference drawing: every pixel of the unbounded line that
// lies on the screen, and nothing else. A write outside the buffer is caught
// by AddressSanitizer; a wrong pixel inside it by the comparison. The frame
// buffer is the first field of the platform's machine record, so past its
// end lie the record's other fields, which no redzone guards: the target
// compares them byte for byte around every line.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "driver/device.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/reset_layers.h"
#include "package/package.h"
#include "platform/pc.h"

namespace {

using frame = std::array<uint8_t, platform::frame_buffer_size>;

enum class drawer_kind { draw_2bit, erase_2bit, draw_1bit, erase_1bit };

struct drawer_info {
    driver::line_stage entry;
    bool two_bit;
    bool erase;
    const char* name;
};

constexpr drawer_info drawers[] = {
    {driver::draw_2bit, true, false, "draw_2bit"},
    {driver::erase_2bit, true, true, "erase_2bit"},
    {driver::draw_1bit, false, false, "draw_1bit"},
    {driver::erase_1bit, false, true, "erase_1bit"},
};

// One pixel of the reference drawing, if it lies on the screen.
void reference_pixel(frame& f, const drawer_info& d, int colour, int32_t x, int32_t y) {
    const int32_t width = d.two_bit ? 320 : 640;
    if (x < 0 || x >= width || y < 0 || y >= 200) return;
    if (d.two_bit) {
        uint8_t& b = f[platform::row_offset(y) + (x >> 2)];
        const int shift = 6 - 2 * (x & 3);
        const uint8_t bits = static_cast<uint8_t>(colour << shift);
        b = d.erase ? static_cast<uint8_t>(b & ~bits) : static_cast<uint8_t>(b | bits);
    } else {
        uint8_t& b = f[platform::row_offset(y) + (x >> 3)];
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        b = d.erase ? static_cast<uint8_t>(b & ~bit) : static_cast<uint8_t>(b | bit);
    }
}

// A plain Bresenham line over unbounded (x, y): traced from the end with the
// smaller x (from the first end when both x are equal), the minor coordinate
// stepping at a tie, end points included.
template <typename Visit>
void reference_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Visit visit) {
    int32_t x = x1, y = y1;
    int32_t dx = x2 - x1, dy = y2 - y1;
    if (dx < 0) {
        x = x2;
        y = y2;
        dx = -dx;
        dy = y1 - y2;
    }
    const int32_t ystep = dy < 0 ? -1 : 1;
    if (dy < 0) dy = -dy;
    visit(x, y);
    if (dx < dy) {
        int32_t e = dy - 2 * dx;
        for (int32_t i = 0; i < dy; ++i) {
            y += ystep;
            if (e > 0) {
                e -= 2 * dx;
            } else {
                e += 2 * (dy - dx);
                ++x;
            }
            visit(x, y);
        }
    } else {
        int32_t e = dx - 2 * dy;
        for (int32_t i = 0; i < dx; ++i) {
            ++x;
            if (e > 0) {
                e -= 2 * dy;
            } else {
                e += 2 * (dx - dy);
                y += ystep;
            }
            visit(x, y);
        }
    }
}

struct segment {
    int16_t x1, y1, x2, y2;
};

// The device-window clip written out plainly from its rules, in 64-bit
// arithmetic, for a window whose bounds are in order. Returns false when
// nothing is handed on.
bool reference_clip(segment s, int32_t left, int32_t right, int32_t top, int32_t bottom,
                    segment* out, int* swapped) {
    int64_t x1 = s.x1, y1 = s.y1, x2 = s.x2, y2 = s.y2;
    int sw = 0;
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        sw = 1;
    }
    if (x1 < left) {
        if (x2 < left) return false;
        y1 = ((left - x2) * y1 + (x1 - left) * y2) / (x1 - x2);
        x1 = left;
    }
    if (x2 > right) {
        if (x1 > right) return false;
        y2 = ((right - x1) * y2 + (x2 - right) * y1) / (x2 - x1);
        x2 = right;
    }
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        sw ^= 1;
    }
    if (y1 < top) {
        if (y2 < top) return false;
        x1 = ((top - y2) * x1 + (y1 - top) * x2) / (y1 - y2);
        y1 = top;
    }
    if (y2 > bottom) {
        if (y1 > bottom) return false;
        x2 = ((bottom - y1) * x2 + (y2 - bottom) * x1) / (y2 - y1);
        y2 = bottom;
    }
    *out = {static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
            static_cast<int16_t>(y2)};
    *swapped = sw;
    return true;
}

// What the clip stage handed on.
int handed_count = 0;
segment handed{};

void record_clip_next(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    ++handed_count;
    handed = {x1, y1, x2, y2};
}

[[noreturn]] void fail(const char* what, const drawer_info& d, segment s) {
    std::fprintf(stderr, "%s: %s (%d,%d)-(%d,%d)\n", what, d.name, s.x1, s.y1, s.x2, s.y2);
    std::abort();
}

void check_frame(const frame& expected, const drawer_info& d, segment s) {
    const uint8_t* actual = platform::frame_buffer();
    if (std::memcmp(actual, expected.data(), expected.size()) == 0) return;
    for (size_t i = 0; i < expected.size(); ++i)
        if (actual[i] != expected[i])
            std::fprintf(stderr, "byte 0x%04zx: drawn 0x%02x, expected 0x%02x\n", i, actual[i],
                         expected[i]);
    fail("frame buffer differs from the reference line", d, s);
}

// The bytes of the machine record that follow the frame buffer.
using record_bytes = std::vector<uint8_t>;

record_bytes rest_of_record() {
    const std::span<const uint8_t> rest = platform::testing::bytes_after_frame_buffer();
    if (rest.empty()) {
        std::fprintf(stderr, "the frame buffer does not start the machine record\n");
        std::abort();
    }
    return {rest.begin(), rest.end()};
}

void draw_and_check(frame& expected, const drawer_info& d, int colour, segment s) {
    const record_bytes before = rest_of_record();
    d.entry(s.x1, s.y1, s.x2, s.y2);
    if (rest_of_record() != before) fail("a write past the end of the frame buffer", d, s);
    reference_line(s.x1, s.y1, s.x2, s.y2,
                   [&](int32_t x, int32_t y) { reference_pixel(expected, d, colour, x, y); });
    check_frame(expected, d, s);
}

segment read_segment(fuzz::fuzz_input& in) {
    segment s;
    s.x1 = in.coordinate();
    s.y1 = in.coordinate();
    s.x2 = in.coordinate();
    s.y2 = in.coordinate();
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::fuzz_input in(data, size);
    support::reset_all_layers();

    // A starting picture, so that the erasers and the OR of colours show.
    frame expected;
    const uint8_t fill = in.byte();
    expected.fill(fill);
    std::memset(platform::frame_buffer(), fill, expected.size());

    for (int op = 0; op < 24 && !in.exhausted(); ++op) {
        const uint8_t code = in.byte();
        const drawer_info& d = drawers[code & 3];
        const int colour = (code >> 2) & 3;
        driver::set_color(static_cast<int16_t>(colour));
        if (driver::device.dev_color != colour) std::abort();

        if ((code & 0x10) == 0) {
            draw_and_check(expected, d, colour, read_segment(in));
            continue;
        }

        // Through the clip stage, against any window; in order when asked.
        int16_t a = in.coordinate(), b = in.coordinate(), c = in.coordinate(), e = in.coordinate();
        const bool ordered = (code & 0x20) == 0;
        if (ordered) {
            if (a > b) std::swap(a, b);
            if (c > e) std::swap(c, e);
        }
        package::state.wmin1 = a;
        package::state.wmax1 = b;
        package::state.wmin2 = c;
        package::state.wmax2 = e;
        package::state.clip_next = record_clip_next;
        const segment s = read_segment(in);
        handed_count = 0;
        package::clip_device_line(s.x1, s.y1, s.x2, s.y2);
        if (handed_count > 1) fail("clip stage handed on more than one segment", d, s);
        if (!ordered) continue;

        segment want{};
        int want_swapped = 0;
        const bool kept = reference_clip(s, a, b, c, e, &want, &want_swapped);
        if (kept != (handed_count == 1)) fail("clip stage kept or dropped wrongly", d, s);
        if (!kept) continue;
        if (handed.x1 != want.x1 || handed.y1 != want.y1 || handed.x2 != want.x2 ||
            handed.y2 != want.y2 || package::state.ends_swapped != want_swapped) {
            std::fprintf(stderr, "window x %d..%d y %d..%d: handed (%d,%d)-(%d,%d) swapped %d\n", a,
                         b, c, e, handed.x1, handed.y1, handed.x2, handed.y2,
                         package::state.ends_swapped);
            std::fprintf(stderr, "expected (%d,%d)-(%d,%d) swapped %d\n", want.x1, want.y1, want.x2,
                         want.y2, want_swapped);
            fail("clip stage result differs from the reference", d, s);
        }
        for (auto [x, y] : {std::pair{handed.x1, handed.y1}, std::pair{handed.x2, handed.y2}})
            if (x < a || x > b || y < c || y > e) fail("clipped end outside the window", d, s);
        draw_and_check(expected, d, colour, handed);
    }
    return 0;
}
