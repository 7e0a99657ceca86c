// The rules of well-formed UTF-8, as the messages show a word (messages.h)
// and as the emulated PC's teletype decodes text under the utf-8 charset.
#pragma once

#include <cstdint>

namespace host {

// The length of the sequence that a byte begins: 2 to 4; 0 for ASCII and
// for the bytes that begin none (continuation bytes 80-BF, C0 and C1,
// which could only begin overlong forms, and F5-FF, beyond U+10FFFF).
constexpr int utf8_sequence_length(uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Whether b may stand at place k (1 to 3) of a sequence begun by lead: a
// continuation byte, the second one narrowed after E0 and F0 (no overlong
// forms), ED (no surrogates) and F4 (nothing beyond U+10FFFF).
constexpr bool utf8_continues(uint8_t lead, int k, uint8_t b) {
    uint8_t low = 0x80, high = 0xBF;
    if (k == 1) {
        switch (lead) {
        case 0xE0:
            low = 0xA0;
            break;
        case 0xED:
            high = 0x9F;
            break;
        case 0xF0:
            low = 0x90;
            break;
        case 0xF4:
            high = 0x8F;
            break;
        default:
            break;
        }
    }
    return b >= low && b <= high;
}

static_assert(utf8_sequence_length(0xC2) == 2 && utf8_sequence_length(0xC1) == 0);
static_assert(utf8_continues(0xE0, 1, 0xA0) && !utf8_continues(0xE0, 1, 0x9F));

}  // namespace host
