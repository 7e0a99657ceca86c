#include "app/tick_label_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/int16_conversion.h"

namespace app {

namespace {

// Scaling up stops at this exponent, where label_scale (about 1e306) is
// still a finite double; magnitudes below about 1e-306 are shown with more
// decimals instead.
constexpr int16_t lowest_exponent = -306;

}  // namespace

double tick_label_format(char* format, double lo, double hi, int n) {
    double label_scale = 1.0;
    int16_t e = 0;
    double m = std::fabs(lo) > std::fabs(hi) ? std::fabs(lo) : std::fabs(hi);
    // A largest magnitude of 0 (or one that is not a finite number) has no
    // power of 1000 to bring it to; it is printed unscaled.
    if (m > 0.0 && std::isfinite(m)) {
        if (m < 0.01) {
            while (m * label_scale < 1.0 && e > lowest_exponent) {
                label_scale = label_scale * 1000;
                e = static_cast<int16_t>(e - 3);
            }
        }
        while (m * label_scale > 1000) {
            label_scale = label_scale / 1000;
            e = static_cast<int16_t>(e + 3);
        }
    }
    if (n < 1) n = 1;
    double d = (hi * label_scale - lo * label_scale) / n;
    int16_t p = platform::to_int16_trunc(std::ceil(-std::log10(d)));
    if (p < 0) p = 0;
    if (p > largest_label_decimals) p = largest_label_decimals;
    // The field width equals the precision on purpose: it never pads.
    if (e != 0)
        std::snprintf(format, label_buffer_size, "%%%d.%dfe%d", p, p, e);
    else
        std::snprintf(format, label_buffer_size, "%%%d.%df", p, p);
    return label_scale;
}

void drop_minus_zero(char* label) {
    if (label[0] != '-') return;
    bool digit_seen = false;
    for (const char* c = label + 1; *c && *c != 'e'; ++c) {
        if (*c == '0')
            digit_seen = true;
        else if (*c != '.')
            return;
    }
    if (digit_seen) std::memmove(label, label + 1, std::strlen(label));
}

}  // namespace app
