/*
 * Makes small indexed pictures, works out what a scaled copy of them should contain, and decodes
 * the byte streams that carry pictures or text to a terminal. The stream functions take plain
 * bytes, so output collected by run_in_terminal can go straight into them, and what the two
 * multiplexer filters return is again a stream for the same decoders. For Braille output the path
 * is run_terminal, then read_dots on an area of its cells, then cover_of, which compares those
 * dots with the source picture in both directions. Decoders report bad input through their
 * results, by stopping early or leaving a part out. The process and pseudo-terminal functions are
 * built only where POSIX calls exist.
 */
#include "tests/views/test_support.h"

#include "tests/support/frame_picture.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <tuple>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace view_test {

// The width alone picks the palette: above 320 two colours, otherwise four. The callback's result
// is narrowed to a byte and not compared with the number of colours, so -1 would be stored as 255.
screen_image make_screen(int width, int height, const std::function<int(int, int)>& index) {
    screen_image s;
    s.width = width;
    s.height = height;
    s.colors = width > 320 ? 2 : 4;
    s.palette = width > 320 ? two_colors : four_colors;
    s.index.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.index[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(index(x, y));
    return s;
}

// The first row sets the width for the whole picture, so later rows must be at least as long. '.'
// becomes 0, '#' becomes 1 and a digit its own value; an empty list gives a picture of 0 by 0.
screen_image screen_from_art(const std::vector<std::string>& rows) {
    const int w = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    return make_screen(w, static_cast<int>(rows.size()), [&](int x, int y) {
        const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
        return c == '.' ? 0 : c == '#' ? 1 : c - '0';
    });
}

// Near inverse of screen_from_art, except that index 1 comes back as '1' and not as '#'. Pixels
// past the end of the vector print as '.', so a short vector still gives a picture of full size.
std::string art(const std::vector<uint8_t>& index, int width, int height) {
    std::string out;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            const int v = i < index.size() ? index[i] : 0;
            out += v == 0 ? '.' : static_cast<char>('0' + v);
        }
        out += '\n';
    }
    return out;
}

// The order of the tests decides what overlaps: the border wins over the diagonal, and the
// diagonal over the band in rows 60 to 139. The border test also catches x == 0 first, which keeps
// a width of 1 from dividing by zero in the diagonal.
screen_image busy_screen(int width) {
    const int top = width > 320 ? 1 : 3;
    return make_screen(width, 200, [&](int x, int y) {
        if (x == 0 || y == 0 || x == width - 1 || y == 199) return top;
        if (y == x * 199 / (width - 1)) return width > 320 ? 1 : 2;
        // Three vertical stripes of colours 1, 2 and 3. At width 320 they start at x = 0, 107 and
        // 214, since 107 * 3 / 320 is the first quotient to reach 1 and 214 * 3 / 320 the first to
        // reach 2.
        if (y >= 60 && y < 140 && width <= 320) return 1 + x * 3 / width;
        if (y >= 60 && y < 140) return (x / 16) % 2;
        return 0;
    });
}

// The width comes from the mode, so the picture fits it; just the indices are handed over, not the
// palette.
void paint_busy_screen(int16_t mode) {
    support::set_picture(mode, busy_screen(support::screen_width(mode)).index);
}

namespace {

// The screen pixel under the centre of target pixel t of target, along an
// axis of source pixels.
int under_centre(int t, int target, int source) {
    // The added half moves the sample from the pixel's edge to its centre. Going from 320 to 640,
    // t = 1 gives 0.75 and so pixel 0, t = 2 gives 1.25 and so pixel 1. The last t stays below
    // source, so the result is a valid index.
    return static_cast<int>(std::floor((t + 0.5) * source / target));
}

}  // namespace

// Nearest-neighbour scaling with the two axes independent of each other, so the proportions need
// not be kept.
std::vector<uint8_t> enlarged_reference(const screen_image& s, int width, int height) {
    std::vector<uint8_t> out(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[static_cast<size_t>(y) * width + x] =
                s.index[static_cast<size_t>(under_centre(y, height, s.height)) * s.width +
                        under_centre(x, width, s.width)];
    return out;
}

// Each target pixel takes the highest index in its block of source pixels, so a line one pixel
// wide survives shrinking where sampling at centres could miss it. Each axis chooses its own rule,
// so one may shrink while the other grows.
std::vector<uint8_t> shrunk_reference(const screen_image& s, int width, int height) {
    // The screen pixels [first, last) target pixel t stands for.
    auto stands_for = [](int t, int target, int source, int& first, int& last) {
        if (target >= source) {
            first = under_centre(t, target, source);
            last = first + 1;
        } else {
            // One range ends where the next begins, so each source pixel falls in exactly one.
            // Shrinking 8 to 3 gives [0, 2), [2, 5) and [5, 8). As source is larger than target
            // here, no range is empty.
            first = t * source / target;
            last = (t + 1) * source / target;
        }
    };
    std::vector<uint8_t> out(static_cast<size_t>(width) * height);
    for (int ty = 0; ty < height; ++ty)
        for (int tx = 0; tx < width; ++tx) {
            int x0, x1, y0, y1;
            stands_for(tx, width, s.width, x0, x1);
            stands_for(ty, height, s.height, y0, y1);
            uint8_t most = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    most = std::max(most, s.index[static_cast<size_t>(y) * s.width + x]);
            out[static_cast<size_t>(ty) * width + tx] = most;
        }
    return out;
}

// ------------------------------------------------------------------- sixel

namespace {

// Moves at past the digits it reads. With no digit there it returns -1 and leaves at alone, which
// lets callers tell an omitted number from a written 0.
int number_at(std::string_view s, size_t& at) {
    int n = 0;
    bool any = false;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
        // The cap keeps n * 10 + 9 far inside the range of int however many digits follow; the
        // remaining digits are still consumed.
        n = std::min(100000, n * 10 + (s[at] - '0'));
        ++at;
        any = true;
    }
    return any ? n : -1;
}

// Yields one entry per field, with -1 for an empty one: ";5" gives {-1, 5} and no digits at all
// gives {-1}. It leaves at on the first character that is neither digit nor semicolon, which the
// callers then read as the command's letter.
std::vector<int> numbers_at(std::string_view s, size_t& at) {
    std::vector<int> v;
    for (;;) {
        v.push_back(number_at(s, at));
        if (at < s.size() && s[at] == ';') {
            ++at;
            continue;
        }
        return v;
    }
}

}  // namespace

// Decodes the first device control string in the stream and returns early, with what it has so
// far, on anything it can't accept. Callers must look at complete before relying on the pixels. A
// pixel of -1 was never painted, and paints counts how often each one was.
sixel_image decode_sixel(std::string_view stream) {
    sixel_image img;
    const size_t start = stream.find("\x1bP");
    if (start == std::string_view::npos) return img;
    size_t at = start + 2;
    const std::vector<int> intro = numbers_at(stream, at);
    if (at >= stream.size() || stream[at] != 'q') return img;
    ++at;
    if (intro.size() >= 2) img.background_mode = intro[1];
    const size_t end = stream.find("\x1b\\", at);
    if (end == std::string_view::npos) return img;
    const std::string_view data = stream.substr(at, end - at);

    int x = 0, y = 0, color = 0;
    // Draws one column of six pixels count times, the lowest bit at the top. '~' is 126 - 63 = 63,
    // all six pixels, while '?' is 0 and just moves x along.
    auto paint = [&](int bits, int count) {
        for (int n = 0; n < count; ++n, ++x)
            for (int k = 0; k < 6; ++k) {
                if ((bits >> k & 1) == 0) continue;
                // The picture's size is what the '"' command declared. Dots beyond it are counted
                // instead of stored, so a stream that overruns its own size can be noticed.
                if (x >= img.width || y + k >= img.height) {
                    ++img.outside;
                    continue;
                }
                const size_t i = static_cast<size_t>(y + k) * img.width + x;
                img.pixel[i] = color;
                ++img.paints[i];
            }
    };
    for (size_t i = 0; i < data.size();) {
        const char c = data[i];
        if (c == '"') {
            ++i;
            const std::vector<int> r = numbers_at(data, i);
            // The size is taken from the four-number form alone. The arrays are filled afresh
            // here, so painting done before this command is lost.
            if (r.size() == 4) {
                img.aspect_numerator = r[0];
                img.aspect_denominator = r[1];
                img.width = r[2];
                img.height = r[3];
                img.pixel.assign(static_cast<size_t>(img.width) * img.height, -1);
                img.paints.assign(img.pixel.size(), 0);
            }
        } else if (c == '#') {
            ++i;
            const std::vector<int> r = numbers_at(data, i);
            if (r.empty() || r[0] < 0 || r[0] > 255) return img;
            color = r[0];
            // Five numbers with 2 in second place define the register as red, green and blue in
            // percent; the other forms just select it. Percentages are rounded: 50 gives (12750 +
            // 50) / 100 = 128, and 100 gives 255.
            if (r.size() == 5 && r[1] == 2) {
                auto level = [](int pct) { return static_cast<uint8_t>((pct * 255 + 50) / 100); };
                img.registers[static_cast<size_t>(color)] = {level(r[2]), level(r[3]), level(r[4])};
            }
        } else if (c == '!') {
            ++i;
            const int count = number_at(data, i);
            // A repeat needs both its count and the character to repeat: "!10~" paints ten full
            // columns.
            if (i >= data.size() || count < 0) return img;
            paint(data[i] - 63, count);
            ++i;
        } else if (c == '$') {
            // Going back to the left edge without changing y lets another colour be laid over the
            // same band of six rows; '-' is what moves to the next band.
            x = 0;
            ++i;
        } else if (c == '-') {
            x = 0;
            y += 6;
            ++i;
        } else if (c >= '?' && c <= '~') {
            paint(c - 63, 1);
            ++i;
        } else {
            return img;  // nothing else belongs in the data
        }
    }
    // Reached only when the whole data was consumed, so each early return leaves this unset.
    img.complete = true;
    return img;
}

// ------------------------------------------------------------------- kitty

std::vector<kitty_command> kitty_commands(std::string_view stream) {
    // Splits each graphics command at its first semicolon into keys and payload; without a
    // semicolon the payload is empty. A last command that lacks its terminator is left out.
    std::vector<kitty_command> out;
    for (size_t at = stream.find("\x1b_G"); at != std::string_view::npos;
         at = stream.find("\x1b_G", at)) {
        const size_t end = stream.find("\x1b\\", at);
        if (end == std::string_view::npos) break;
        const std::string_view body = stream.substr(at + 3, end - at - 3);
        const size_t semi = body.find(';');
        out.push_back(
            {std::string(body.substr(0, semi)),
             semi == std::string_view::npos ? std::string() : std::string(body.substr(semi + 1))});
        at = end + 2;
    }
    return out;
}

// Characters outside the alphabet, such as '=' or a line break, are skipped and do not end the
// text. "TWE=" carries 18 bits: two bytes, "Ma", come out and the last two bits are dropped.
std::string decode_base64(std::string_view text) {
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else
            continue;  // padding
        // Old bits may run off the top of acc without harm: it is unsigned, and just the lowest
        // bits not yet written out are used.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

// Chunks are joined before the base64 is decoded, so a chunk may end anywhere in the text.
// Collecting starts at the first command with a=T and stops after the first one without m=1. If
// the stream ends sooner, what was gathered is decoded; if no command starts a picture, the result
// is empty.
png_picture decode_kitty(std::string_view stream) {
    std::string payload;
    bool started = false;
    for (const kitty_command& c : kitty_commands(stream)) {
        // Only the first chunk has to carry a=T; once started, following commands are taken
        // whatever their keys are.
        if (!started && c.keys.find("a=T") == std::string::npos) continue;
        started = true;
        payload += c.payload;
        if (c.keys.find("m=1") == std::string::npos) break;
    }
    if (!started) return {};
    return decode_png(decode_base64(payload));
}

// ------------------------------------------------------- multiplexers

std::string passed_on_by_tmux(std::string_view stream) {
    // Only what stands inside the wrapper comes out; text around it is dropped. Inside, each
    // escape byte is expected twice, so that a single one followed by a backslash can mark the
    // end.
    constexpr std::string_view start = "\x1bPtmux;";
    std::string out;
    for (size_t at = stream.find(start); at != std::string_view::npos;
         at = stream.find(start, at)) {
        size_t i = at + start.size();
        for (; i + 1 < stream.size(); ++i) {
            if (stream[i] != '\x1b') {
                out += stream[i];
            } else if (stream[i + 1] == '\x1b') {
                // Both bytes of the pair are used up here. An inner terminator arrives as ESC ESC
                // backslash: the pair gives one ESC and the backslash is then copied as an
                // ordinary character, without closing the wrapper.
                out += '\x1b';
                ++i;
            } else if (stream[i + 1] == '\\') {
                break;
            }
        }
        at = i + 2;
    }
    return out;
}

// Joins the contents of the device control strings and drops everything outside them. A string
// without its terminator is dropped too, and one over the limit is dropped whole and counted in
// too_long, which may be null.
std::string passed_on_by_screen(std::string_view stream, int* too_long) {
    // Counts the bytes between introducer and terminator; exactly this many still pass.
    constexpr size_t longest = 767;
    std::string out;
    if (too_long != nullptr) *too_long = 0;
    for (size_t at = stream.find("\x1bP"); at != std::string_view::npos;
         at = stream.find("\x1bP", at)) {
        std::string body;
        bool after_escape = false, ended = false;
        size_t i = at + 2;
        for (; i < stream.size() && !ended; ++i) {
            const char c = stream[i];
            if (!after_escape) {
                if (c == '\x1b')
                    after_escape = true;
                else
                    body += c;
            } else if (c == '\\') {
                ended = true;
            } else if (c == '\x1b') {
                // The first escape is now known to be content, while the second may still begin
                // the terminator. So ESC ESC backslash gives one ESC and ends the string; if the
                // next string begins with a backslash, the joined output holds a complete
                // terminator.
                body += c;  // and still after an escape
            } else {
                // The escape was held back until this byte showed that it was not part of a
                // terminator.
                body += '\x1b';
                body += c;
                after_escape = false;
            }
        }
        if (body.size() > longest) {
            if (too_long != nullptr) ++*too_long;
        } else if (ended) {
            out += body;
        }
        // The loop steps i once more after the end is found, so it already stands past the
        // backslash.
        at = i;
    }
    return out;
}

// ------------------------------------------------------- terminal screen

rgb xterm_color(int n) {
    // Numbers 0 to 15 come from this table, 16 to 231 from a cube with six levels per channel, and
    // from 232 on from a ramp of greys. A negative number counts as 0.
    constexpr rgb base[16] = {{0, 0, 0},       {205, 0, 0},   {0, 205, 0},   {205, 205, 0},
                              {0, 0, 238},     {205, 0, 205}, {0, 205, 205}, {229, 229, 229},
                              {127, 127, 127}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                              {92, 92, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    if (n < 16) return base[std::max(0, n)];
    if (n >= 232) {
        const uint8_t g = static_cast<uint8_t>(8 + 10 * (n - 232));
        return {g, g, g};
    }
    constexpr uint8_t level[6] = {0, 95, 135, 175, 215, 255};
    // For 208 this is 192: 192 / 36 = 5, 192 / 6 % 6 = 2 and 192 % 6 = 0, which gives {255, 135,
    // 0}.
    const int c = n - 16;
    return {level[c / 36], level[c / 6 % 6], level[c % 6]};
}

// The result is never negative, which leaves -1 free to mean the default colour.
int packed(rgb c) { return c.r << 16 | c.g << 8 | c.b; }

// Plays a stream onto a grid of cells, one character to a cell whatever its display width. It
// knows cursor moves, erasing of the whole screen or line, and colours; other sequences are
// consumed without effect. A sequence cut off at the end of the input changes nothing.
terminal_screen run_terminal(std::string_view s, int columns, int rows, bool scrolls) {
    terminal_screen t;
    t.columns = columns;
    t.rows = rows;
    t.cells.assign(static_cast<size_t>(columns) * rows, terminal_cell{});
    int fg = -1, bg = -1;
    std::pair<int, int> saved{0, 0};  // ESC 7 saves the cursor, ESC 8 puts it back
    auto sgr = [&](const std::vector<int>& p) {
        for (size_t i = 0; i < p.size(); ++i) {
            // An omitted number counts as 0, so a bare ESC [ m resets both colours.
            const int v = p[i] < 0 ? 0 : p[i];
            if (v == 0)
                fg = bg = -1;
            else if (v == 39)
                fg = -1;
            else if (v == 49)
                bg = -1;
            else if (v >= 30 && v <= 37)
                fg = packed(xterm_color(v - 30));
            else if (v >= 40 && v <= 47)
                bg = packed(xterm_color(v - 40));
            else if (v >= 90 && v <= 97)
                fg = packed(xterm_color(v - 90 + 8));
            else if (v >= 100 && v <= 107)
                bg = packed(xterm_color(v - 100 + 8));
            else if ((v == 38 || v == 48) && i + 1 < p.size()) {
                // Extended colours use up the numbers after them, so i has to move past those: in
                // 38;5;31 the 31 would otherwise set a red foreground. An unknown or incomplete
                // form leaves the default colour.
                int color = -1;
                if (p[i + 1] == 5 && i + 2 < p.size()) {
                    color = packed(xterm_color(p[i + 2]));
                    i += 2;
                } else if (p[i + 1] == 2 && i + 4 < p.size()) {
                    color = p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4];
                    i += 4;
                }
                (v == 38 ? fg : bg) = color;
            }
        }
    };
    for (size_t at = 0; at < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[at]);
        if (c == 0x1b && at + 1 < s.size()) {
            const char kind = s[at + 1];
            if (kind == '[') {
                size_t i = at + 2;
                bool priv = false;
                // Private sequences such as ESC [ ? 25 l are read to their final letter so that
                // none of it lands in the cells, and then ignored.
                if (i < s.size() && (s[i] == '?' || s[i] == '>')) {
                    priv = true;
                    ++i;
                }
                const std::vector<int> p = numbers_at(s, i);
                if (i >= s.size()) break;
                const char final = s[i];
                at = i + 1;
                if (priv) continue;
                if (final == 'H' || final == 'f') {
                    // Positions are sent counting from 1 and kept counting from 0. ESC [ 5 ; 10 H
                    // gives row 4, column 9; a missing number or 0 means 1, and the clamp holds
                    // the cursor inside the grid.
                    t.cursor_row =
                        std::clamp((p.size() > 0 && p[0] > 0 ? p[0] : 1) - 1, 0, rows - 1);
                    t.cursor_column =
                        std::clamp((p.size() > 1 && p[1] > 0 ? p[1] : 1) - 1, 0, columns - 1);
                } else if (final == 'J' && !p.empty() && p[0] == 2) {
                    t.cells.assign(t.cells.size(), terminal_cell{});
                } else if (final == 'K' && !p.empty() && p[0] == 2) {
                    std::fill_n(
                        t.cells.begin() + static_cast<std::ptrdiff_t>(t.cursor_row) * columns,
                        columns, terminal_cell{});
                } else if (final == 'A' || final == 'B') {
                    const int n = p.empty() || p[0] < 1 ? 1 : p[0];
                    t.cursor_row = std::clamp(t.cursor_row + (final == 'A' ? -n : n), 0, rows - 1);
                } else if (final == 'G') {
                    t.cursor_column =
                        std::clamp((p.empty() || p[0] < 1 ? 1 : p[0]) - 1, 0, columns - 1);
                } else if (final == 'm') {
                    sgr(p);
                }
            } else if (kind == '_' || kind == 'P' || kind == ']') {
                // Picture data and titles must not show up as text, so everything up to ESC
                // backslash is passed over. Without that ending the rest of the stream is
                // swallowed.
                const size_t end = s.find("\x1b\\", at + 2);
                at = end == std::string_view::npos ? s.size() : end + 2;
            } else {
                if (kind == '7') saved = {t.cursor_row, t.cursor_column};
                if (kind == '8') std::tie(t.cursor_row, t.cursor_column) = saved;
                at += 2;
            }
            continue;
        }
        if (c == '\n') {
            // At the last row the lines move up, the top one out of view.
            if (scrolls && t.cursor_row == rows - 1) {
                // Taking one row off the front and growing the grid back adds a blank row at the
                // bottom. The cursor stays on the last row, as the minimum below holds it there.
                // With scrolls false the cells do not move.
                t.cells.erase(t.cells.begin(), t.cells.begin() + columns);
                t.cells.resize(static_cast<size_t>(columns) * rows, terminal_cell{});
                ++t.scrolled;
            }
            t.cursor_row = std::min(rows - 1, t.cursor_row + 1);
            t.cursor_column = 0;
            ++at;
            continue;
        }
        if (c == '\r') {
            t.cursor_column = 0;
            ++at;
            continue;
        }
        if (c < 0x20) {
            ++at;
            continue;
        }
        // The UTF-8 length is read from the first byte, so at must stand on the start of a
        // character.
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // There is no wrapping. After the last column the cursor rests at columns, and further
        // characters are dropped, though their bytes are still consumed, until something moves it
        // back.
        if (t.cursor_column < columns) {
            terminal_cell& cell =
                t.cells[static_cast<size_t>(t.cursor_row) * columns + t.cursor_column];
            cell.text = std::string(s.substr(at, len));
            cell.fg = fg;
            cell.bg = bg;
            ++t.cursor_column;
        }
        at += len;
    }
    return t;
}

// Returns the pattern's eight bits, or -1 for any other text. The blank pattern U+2800 gives 0, so
// callers must test for >= 0. E2 A1 81 gives 1 << 6 | 1 = 65.
int braille_pattern(const std::string& text) {
    // U+2800..U+28FF in UTF-8: E2 A0..A3 80..BF.
    if (text.size() != 3 || static_cast<unsigned char>(text[0]) != 0xE2) return -1;
    const int second = static_cast<unsigned char>(text[1]);
    const int third = static_cast<unsigned char>(text[2]);
    if (second < 0xA0 || second > 0xA3 || third < 0x80 || third > 0xBF) return -1;
    return (second - 0xA0) << 6 | (third - 0x80);
}

bool braille_dot(int pattern, int x, int y) {
    // Dot numbers by position: left column 1, 2, 3, 7; right 4, 5, 6, 8.
    constexpr int number[4][2] = {{1, 4}, {2, 5}, {3, 6}, {7, 8}};
    // Dot n is bit n - 1: the top right position is dot 4, so bit 3. x must be 0 or 1 and y 0 to
    // 3.
    return (pattern >> (number[y][x] - 1) & 1) != 0;
}

// Turns an area of cells into dots, two across and four down for each cell. A raised dot takes the
// cell's foreground, and -1 stands for no dot, so the dots have to be drawn in an explicit colour
// to be seen here.
dot_picture read_dots(const terminal_screen& t, int left, int top, int columns, int rows) {
    dot_picture d;
    d.width = 2 * columns;
    d.height = 4 * rows;
    d.color.assign(static_cast<size_t>(d.width) * d.height, -1);
    d.in_text.assign(d.color.size(), false);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const terminal_cell& cell = t.at(left + column, top + row);
            const int pattern = braille_pattern(cell.text);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 2; ++x) {
                    const size_t i = static_cast<size_t>(4 * row + y) * d.width + 2 * column + x;
                    if (pattern >= 0 && braille_dot(pattern, x, y)) d.color[i] = cell.fg;
                    // Any other character except a space marks all eight dots of its cell, as text
                    // there hides whatever picture lies below.
                    d.in_text[i] = pattern < 0 && cell.text != " ";
                }
        }
    return d;
}

// Braille cells and the upper half block U+2580 become spaces, so picture parts vanish while the
// text between them keeps its distance.
std::string row_text(const terminal_screen& t, int row) {
    std::string out;
    for (int column = 0; column < t.columns; ++column) {
        const std::string& text = t.at(column, row).text;
        out += braille_pattern(text) >= 0 || text == "\xe2\x96\x80" ? std::string(" ") : text;
    }
    return out;
}

// Counts set pixels without a lit dot, split by whether text lies over them, and lit dots without
// a set pixel. Index 0 is background. The given width and height are the dots the picture spans
// and must lie within dots.
dot_cover cover_of(const screen_image& screen, const dot_picture& dots, int width, int height,
                   const std::function<bool(int, int)>& skip) {
    dot_cover c;
    // The dots [first, last) on which source pixel p of n lies, for t dots.
    auto span = [](int p, int n, int t, int& first, int& last) {
        first = static_cast<int>(int64_t{p} * t / n);
        // The start is rounded down and the end up, so a dot touched only in part counts as well.
        // With 320 pixels on 200 dots, pixel 1 covers 0.625 to 1.25 and gets dots 0 and 1. The
        // 64-bit product can't overflow.
        last = static_cast<int>((int64_t{p + 1} * t + n - 1) / n);
    };
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) {
            if (screen.index[static_cast<size_t>(y) * screen.width + x] == 0) continue;
            if (skip && skip(x, y)) continue;
            int x0, x1, y0, y1;
            span(x, screen.width, width, x0, x1);
            span(y, screen.height, height, y0, y1);
            bool lit = false, text = false;
            for (int dy = y0; dy < y1; ++dy)
                for (int dx = x0; dx < x1; ++dx) {
                    lit = lit || dots.at(dx, dy) != -1;
                    text = text || dots.text_at(dx, dy);
                }
            // One lit dot is enough, even when text covers others of the same pixel.
            if (!lit) ++(text ? c.under_text : c.uncovered);
        }
    // And back: the pixels [first, last) under dot d of t, for n pixels.
    for (int dy = 0; dy < height; ++dy)
        for (int dx = 0; dx < width; ++dx) {
            if (dots.at(dx, dy) == -1) continue;
            int x0, x1, y0, y1;
            span(dx, width, screen.width, x0, x1);
            span(dy, height, screen.height, y0, y1);
            bool lit = false;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    lit = lit || screen.index[static_cast<size_t>(y) * screen.width + x] != 0;
            // skip has no say in this direction: a dot over a skipped pixel is not stray as long
            // as a set pixel lies under it.
            c.stray += !lit;
        }
    return c;
}

#ifndef _WIN32

// ------------------------------------------------------------ programs

namespace {

// What a process that has ended wrote last: everything fd has ready,
// appended to out when given.
void read_what_is_left(int fd, std::string* out) {
    // The zero timeout below makes this return as soon as nothing is ready, so it never waits for
    // a writer that still holds the other end open.
    struct pollfd p {
        fd, POLLIN, 0
    };
    while (::poll(&p, 1, 0) > 0) {
        char buf[65536];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        if (out != nullptr) out->append(buf, static_cast<size_t>(n));
    }
}

}  // namespace

// Returns all that was read, which may run past the newline, or hold none when time ran out, the
// input ended or a call failed. The caller has to check for it.
std::string read_line_before(int fd, std::chrono::steady_clock::time_point deadline) {
    using clock = std::chrono::steady_clock;
    std::string out;
    while (out.find('\n') == std::string::npos) {
        // Worked out anew on each pass, so input that trickles in can't stretch the wait beyond
        // the deadline.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        struct pollfd p {
            fd, POLLIN, 0
        };
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char buf[256];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

// Looks in these directories in order, without consulting PATH, and returns an empty string when
// none has it.
std::string find_program(const char* name) {
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
        const std::string path = std::string(dir) + name;
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return {};
}

// argv[0] must be a path, as execv searches no directories. The env entries have the form
// NAME=value and are added to the inherited environment. Error output is discarded; true means
// that the program exited by itself with status 0.
bool run_tool(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              std::string* out) {
    if (argv.empty()) return false;
    int fds[2];
    if (::pipe(fds) != 0) return false;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        const int null_fd = ::open("/dev/null", O_RDWR);
        ::dup2(null_fd, 0);
        ::dup2(out != nullptr ? fds[1] : null_fd, 1);
        ::dup2(null_fd, 2);
        ::close(fds[0]);
        ::close(fds[1]);
        // putenv keeps the pointer and makes no copy; the strings live on in the child until execv
        // replaces it.
        for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
        // execv needs a null pointer after the last argument. If it fails, the child exits with
        // 127, which the parent reports as false.
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::seconds(10);
    bool killed = false;
    for (;;) {
        struct pollfd p {
            fds[0], POLLIN, 0
        };
        // The short wait lets the loop come round to check on the child and the deadline even when
        // no output arrives.
        const int r = ::poll(&p, 1, 20);
        if (r > 0) {
            char buf[65536];
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n > 0 && out != nullptr) out->append(buf, static_cast<size_t>(n));
            // Reading on while there is data keeps the pipe from filling up, which would block a
            // child with much to say.
            if (n > 0) continue;
        }
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            // The child may have written between the last read and its end, and those bytes are
            // still in the pipe.
            read_what_is_left(fds[0], out);
            ::close(fds[0]);
            return !killed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        if (clock::now() >= deadline && !killed) {
            ::kill(pid, SIGKILL);
            // The loop goes on after the kill so that waitpid can collect the child and leave no
            // zombie; the flag then makes the result false.
            killed = true;
        }
    }
}

// ----------------------------------------------------- pseudo-terminal

namespace {

// Setting a changed size also makes the kernel send SIGWINCH to the terminal's foreground
// processes, which is how a running child learns of a resize.
void set_size(int fd, pty_size size) {
    struct winsize ws {};
    ws.ws_col = static_cast<unsigned short>(size.columns);
    ws.ws_row = static_cast<unsigned short>(size.rows);
    ws.ws_xpixel = static_cast<unsigned short>(size.pixel_width);
    ws.ws_ypixel = static_cast<unsigned short>(size.pixel_height);
    ::ioctl(fd, TIOCSWINSZ, &ws);
}

}  // namespace

// Runs child in a forked copy of the process with its input and output on a new pseudo-terminal;
// error output stays where it was. respond gets all the output so far on every round, even when
// nothing new came, so it must remember what it has already answered.
pty_result run_in_terminal(const std::function<int()>& child, pty_size size,
                           const pty_responder& respond, double time_limit_seconds) {
    pty_result result;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return result;
    // ptsname returns a buffer that a later call may overwrite, hence the copy.
    const std::string slave_name = ::ptsname(master);
    set_size(master, size);
    // The test holds the slave side open as well, so that reading the
    // master never fails while the child is starting or ending; the child's
    // end is seen by waiting for it.
    const int held_slave = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY);
    if (held_slave < 0) {
        ::close(master);
        return result;
    }
    // Read before the fork, so the child can't have changed the modes yet.
    result.modes_read = ::tcgetattr(held_slave, &result.before) == 0;

    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(held_slave);
        ::close(master);
        return result;
    }
    if (pid == 0) {
        // A new session whose controlling terminal is the slave side.
        ::setsid();
        const int slave = ::open(slave_name.c_str(), O_RDWR);
        if (slave < 0) ::_exit(126);
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        // If the slave was itself opened as 0 or 1, closing it would take away the input or output
        // just set up.
        if (slave > 1) ::close(slave);
        ::close(master);
        ::close(held_slave);
        ::_exit(child());
    }

    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::duration_cast<clock::duration>(
                                             std::chrono::duration<double>(time_limit_seconds));
    bool ended = false;
    int wait_status = 0;
    for (;;) {
        if (clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            result.timed_out = true;
            break;
        }
        struct pollfd p {
            master, POLLIN, 0
        };
        // At most 50 ms pass before respond and the deadline get their turn, even when the child
        // is silent.
        const int r = ::poll(&p, 1, 50);
        if (r > 0) {
            char buf[65536];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0) result.output.append(buf, static_cast<size_t>(n));
        }
        const pty_action action = respond(result.output);
        // The size is changed before the keys are written, so a child that reads those keys finds
        // the new size in place.
        if (action.resize.columns > 0) set_size(master, action.resize);
        if (!action.keys.empty() && ::write(master, action.keys.data(), action.keys.size()) < 0)
            break;
        if (::waitpid(pid, &wait_status, WNOHANG) == pid) {
            ended = true;
            // Output written just before the end is still waiting in the terminal and would
            // otherwise be lost.
            read_what_is_left(master, &result.output);
            break;
        }
    }
    // Reached with the child not yet collected after a timeout or a failed write. A child left
    // from a failed write has until the deadline to end; then it is killed and waited for, so none
    // outlives this call.
    while (!ended) {
        if (::waitpid(pid, &wait_status, WNOHANG) == pid) break;
        if (clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            result.timed_out = true;
            ::waitpid(pid, &wait_status, 0);
            break;
        }
        ::usleep(10000);
    }
    // Death by signal is given as 128 plus its number, as shells do: SIGTERM, 15, gives 143. After
    // a timeout the status is not set.
    if (!result.timed_out)
        result.status =
            WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    // The modes the child left behind can still be read because the slave side was held open.
    // modes_read stays true only if both readings worked.
    result.modes_read = result.modes_read && ::tcgetattr(held_slave, &result.after) == 0;
    ::close(held_slave);
    ::close(master);
    return result;
}

#endif

}  // namespace view_test
