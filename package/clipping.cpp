// Clipping at the package's two levels: a segment against one plane of the
// transformed homogeneous space (floating point, used only for front, back
// and perspective side clipping), a segment against the device clip window
// (16-bit coordinates, 32-bit products: the everyday case), and the point
// test that shows or suppresses a marker or a text whole.
#include <cstdint>
#include <utility>

#include "package/internal.h"
#include "package/package.h"

namespace package {

// The end with the smaller plane value is made A. The crossing point
// replaces A when A lies outside and B inside; an end exactly on the plane
// counts as inside, so a segment lying in the plane is kept.
int16_t clip_to_plane(homogeneous_point* a, homogeneous_point* b, const clip_plane* plane) {
    double da = plane->cx * a->x + plane->cy * a->y + plane->cw * a->w;
    double db = plane->cx * b->x + plane->cy * b->y + plane->cw * b->w;
    if (da > db) {
        std::swap(a, b);
        std::swap(da, db);
    }
    if (plane->k <= da) return 0;
    if (plane->k >= db) return 1;
    const double t = (plane->k - db) / (da - db);
    a->x = t * a->x + (1 - t) * b->x;
    a->y = t * a->y + (1 - t) * b->y;
    a->w = t * a->w + (1 - t) * b->w;
    return 0;
}

namespace {

// The coordinate where the segment (a1, b1)-(a2, b2) crosses a = edge, the
// crossing lying between its ends: ((edge - a2) * b1 + (a1 - edge) * b2) /
// (a1 - a2) in 32 bits, truncated toward zero. The two weights have the
// same sign and add up to the divisor, so neither the products nor their
// sum can leave 32 bits, and the quotient lies between b1 and b2.
int16_t cross_edge(int32_t edge, int32_t a1, int32_t b1, int32_t a2, int32_t b2) {
    const int32_t sum = (edge - a2) * b1 + (a1 - edge) * b2;
    return static_cast<int16_t>(sum / (a1 - a2));
}

// One axis of the device clip: puts the ends in order of a (a1 <= a2),
// toggling ends_swapped when it exchanges them, and cuts the segment to
// lo <= a <= hi, b following. false when the segment misses the range.
bool clip_axis(int16_t& a1, int16_t& b1, int16_t& a2, int16_t& b2, int16_t lo, int16_t hi) {
    if (a1 > a2) {
        std::swap(a1, a2);
        std::swap(b1, b2);
        state.ends_swapped = static_cast<int16_t>(state.ends_swapped ^ 1);
    }
    if (a1 < lo) {
        if (a2 < lo) return false;
        b1 = cross_edge(lo, a1, b1, a2, b2);
        a1 = lo;
    }
    if (a2 > hi) {
        if (a1 > hi) return false;
        b2 = cross_edge(hi, a2, b2, a1, b1);
        a2 = hi;
    }
    return true;
}

}  // namespace

// Cuts the segment to x wmin1..wmax1 and y wmin2..wmax2, edges included:
// first the left and right edges with the ends in x order, then the top
// and bottom edges with the ends in y order. ends_swapped tells the dash
// stage when they went on in the reverse of the order given.
void clip_device_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    state.ends_swapped = 0;
    if (!clip_axis(x1, y1, x2, y2, state.wmin1, state.wmax1)) return;
    if (!clip_axis(y1, x1, y2, x2, state.wmin2, state.wmax2)) return;
    state.clip_next(x1, y1, x2, y2);
}

// Shown when wmin < W <= wmax (each limit only while its switch is on),
// W > 0 under perspective projection, and the pixel lies in the device clip
// window, edges included. A point without a place on the device (NaN or
// infinite) is never shown.
bool point_visible() {
    if (state.front_clipping != 0 && !(state.tcp_w > state.wmin)) return false;
    if (state.back_clipping != 0 && state.tcp_w > state.wmax) return false;
    if (state.persp_proj != 0) {
        if (!(state.tcp_w > 0.0)) return false;
        set_device_position(state.tcp_x / state.tcp_w, state.tcp_y / state.tcp_w);
    }
    if (internals.dcp_fit == device_fit::not_finite) return false;
    if (state.window_clipping != 0 && (state.dcp_x < state.wmin1 || state.dcp_x > state.wmax1 ||
                                       state.dcp_y < state.wmin2 || state.dcp_y > state.wmax2)) {
        return false;
    }
    return true;
}

}  // namespace package
