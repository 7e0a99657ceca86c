// The sixel protocol: its answers read, and the encoder.
#include "views/sixel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "views/terminal_text.h"

namespace views {

bool read_sixel_answer(const terminal_reply& reply, protocol_answer& answer) {
    if (reply.kind != reply_kind::control_sequence || !reply.private_marker) return false;
    const std::vector<int>& p = reply.parameters;
    if (reply.final == 'c') {
        // The device attributes, read here for what they name and taken as
        // an answer by the common reading: the first parameter is the
        // terminal class, the rest are the features.
        for (size_t i = 1; i < p.size(); ++i)
            if (p[i] == 4) answer.shown = true;
        return false;
    }
    if (reply.final != 'S') return false;
    // Sixel geometry (2), read successfully (0): width ; height. Any item
    // with status 1 to 3 (an error, a failure) says nothing of a limit.
    if (p.size() == 4 && p[0] == 2 && p[1] == 0 && p[2] > 0 && p[3] > 0)
        answer.largest = {p[2], p[3]};
    else if (p.size() >= 2 && p[1] != 0)
        answer.largest_refused = true;
    return true;
}

size2 largest_sixel_image(const protocol_answer& answer) {
    if (answer.largest.width > 0) return answer.largest;
    return answer.largest_refused ? size2{0, 0} : size2{1000, 1000};
}

std::string encode_sixel(const index_picture& picture, const std::array<platform::rgb, 4>& palette,
                         int colors) {
    if (!picture_is_whole(picture)) return {};
    colors = std::clamp(colors, 1, 4);
    const int w = picture.width;
    const int h = picture.height;
    std::string out;
    // P2 = 1: pixels whose bit is 0 keep what is there, so each colour
    // register paints only its own pixels and every pixel is painted once.
    out += "\x1bP0;1;0q\"1;1;";
    append_number(out, w);
    out += ';';
    append_number(out, h);
    for (int c = 0; c < colors; ++c) {
        const platform::rgb& p = palette[static_cast<size_t>(c)];
        out += '#';
        append_number(out, c);
        out += ";2";
        for (uint8_t v : {p.r, p.g, p.b}) {
            out += ';';
            append_number(out, (int{v} * 100 + 127) / 255);
        }
    }

    // A band is six rows; for each colour the band is one line of sixel
    // characters (63 + six bits, the top row in bit 0), run-length coded.
    std::vector<uint8_t> bits(static_cast<size_t>(colors) * static_cast<size_t>(w));
    for (int top = 0; top < h; top += 6) {
        std::fill(bits.begin(), bits.end(), uint8_t{0});
        const int rows = std::min(6, h - top);
        for (int k = 0; k < rows; ++k) {
            const uint8_t* row = picture.index.data() + static_cast<size_t>(top + k) * w;
            for (int x = 0; x < w; ++x) {
                const int c = std::min<int>(row[x] & 3, colors - 1);
                bits[static_cast<size_t>(c) * w + x] |= static_cast<uint8_t>(1u << k);
            }
        }
        if (top > 0) out += '-';
        bool first = true;
        for (int c = 0; c < colors; ++c) {
            const uint8_t* line = bits.data() + static_cast<size_t>(c) * w;
            int end = w;
            while (end > 0 && line[end - 1] == 0) --end;  // trailing blanks need no characters
            if (end == 0) continue;
            if (!first) out += '$';
            first = false;
            out += '#';
            append_number(out, c);
            for (int x = 0; x < end;) {
                int run = 1;
                while (x + run < end && line[x + run] == line[x]) ++run;
                const char ch = static_cast<char>(63 + line[x]);
                if (run >= 4) {
                    out += '!';
                    append_number(out, run);
                    out += ch;
                } else {
                    out.append(static_cast<size_t>(run), ch);
                }
                x += run;
            }
        }
    }
    out += "\x1b\\";
    return out;
}

}  // namespace views
