// The terminal views: kitty images, sixel images and Unicode half blocks.
#include "views/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/pc.h"
#include "platform/png_writer.h"
#include "platform/posix_io.h"
#include "views/fitting.h"

namespace views {

using platform::rgb;
using platform::screen_image;
using platform::write_all;

namespace {

void append_number(std::string& out, int64_t n) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
}

bool picture_is_whole(const index_picture& p) {
    return p.width > 0 && p.height > 0 &&
           p.index.size() >= static_cast<size_t>(p.width) * static_cast<size_t>(p.height);
}

}  // namespace

// ------------------------------------------------------------------- sixel

std::string encode_sixel(const index_picture& picture, const std::array<rgb, 4>& palette,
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
        const rgb& p = palette[static_cast<size_t>(c)];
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

// ------------------------------------------------------------------- kitty

namespace {

constexpr char base64_digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = uint32_t{static_cast<uint8_t>(bytes[i])} << 16 |
                           uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8 |
                           uint32_t{static_cast<uint8_t>(bytes[i + 2])};
        for (int s = 18; s >= 0; s -= 6) out += base64_digits[(v >> s) & 63];
    }
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const uint32_t v = uint32_t{static_cast<uint8_t>(bytes[i])} << 16 |
                           (two ? uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8 : 0u);
        out += base64_digits[(v >> 18) & 63];
        out += base64_digits[(v >> 12) & 63];
        out += two ? base64_digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

constexpr char kitty_remove_images[] = "\x1b_Ga=d,d=A,q=2\x1b\\";

}  // namespace

std::string encode_kitty(const index_picture& picture, const std::array<rgb, 4>& palette,
                         int colors) {
    if (!picture_is_whole(picture)) return {};
    colors = std::clamp(colors, 2, 4);
    // The rows packed at 2 or 1 bits a pixel, leftmost pixel in the high
    // bits, every index kept inside the PNG's palette.
    const int depth = colors > 2 ? 2 : 1;
    const int per_byte = 8 / depth;
    const size_t w = static_cast<size_t>(picture.width);
    const size_t row_bytes =
        (w + static_cast<size_t>(per_byte) - 1) / static_cast<size_t>(per_byte);
    std::vector<uint8_t> packed(row_bytes * static_cast<size_t>(picture.height));
    const uint8_t top = static_cast<uint8_t>(colors - 1);
    for (size_t y = 0; y < static_cast<size_t>(picture.height); ++y) {
        const uint8_t* src = picture.index.data() + y * w;
        uint8_t* dst = packed.data() + y * row_bytes;
        // Pixel x of a byte's group sits depth * (x + 1) bits from the top.
        for (size_t b = 0; b < row_bytes; ++b) {
            const size_t first = b * static_cast<size_t>(per_byte);
            const size_t count = std::min(w - first, static_cast<size_t>(per_byte));
            unsigned byte = 0;
            for (size_t k = 0; k < count; ++k)
                byte |= unsigned{std::min<uint8_t>(src[first + k] & 3, top)}
                        << (8 - depth * static_cast<int>(k + 1));
            dst[b] = static_cast<uint8_t>(byte);
        }
    }
    std::vector<const uint8_t*> rows(static_cast<size_t>(picture.height));
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = packed.data() + y * row_bytes;
    platform::png_bytes png;
    if (!platform::encode_indexed_png(picture.width, picture.height, depth, palette, colors,
                                      rows.data(), false, png))
        return {};
    const std::string payload =
        base64(std::string_view(reinterpret_cast<const char*>(png.data.get()), png.size));

    // f=100: PNG data; C=1: the cursor stays; q=2: no answers.
    std::string out = kitty_remove_images;
    constexpr size_t chunk = 4096;
    for (size_t at = 0; at < payload.size(); at += chunk) {
        const bool more = at + chunk < payload.size();
        out += "\x1b_G";
        if (at == 0) out += "a=T,f=100,C=1,q=2,";
        out += more ? "m=1;" : "m=0;";
        out.append(payload, at, chunk);
        out += "\x1b\\";
    }
    return out;
}

// ------------------------------------------------------------------ blocks

int xterm256_index(rgb c) {
    // The cube's six levels per channel and the grey ramp 8, 18, ..., 238.
    constexpr int level[6] = {0, 95, 135, 175, 215, 255};
    auto nearest_level = [&](int v) {
        int best = 0;
        for (int i = 1; i < 6; ++i)
            if (std::abs(level[i] - v) < std::abs(level[best] - v)) best = i;
        return best;
    };
    auto distance = [&](int r, int g, int b) {
        return (r - c.r) * (r - c.r) + (g - c.g) * (g - c.g) + (b - c.b) * (b - c.b);
    };
    const int ri = nearest_level(c.r), gi = nearest_level(c.g), bi = nearest_level(c.b);
    const int cube = 16 + 36 * ri + 6 * gi + bi;
    const int cube_distance = distance(level[ri], level[gi], level[bi]);
    const int mean = (c.r + c.g + c.b) / 3;
    const int grey = std::clamp((mean - 8 + 5) / 10, 0, 23);
    const int g = 8 + 10 * grey;
    return distance(g, g, g) < cube_distance ? 232 + grey : cube;
}

namespace {

void append_color(std::string& out, bool foreground, rgb c, bool truecolor) {
    out += foreground ? "38;" : "48;";
    if (truecolor) {
        out += "2;";
        append_number(out, c.r);
        out += ';';
        append_number(out, c.g);
        out += ';';
        append_number(out, c.b);
    } else {
        out += "5;";
        append_number(out, xterm256_index(c));
    }
}

}  // namespace

std::string encode_blocks(const index_picture& picture, const std::array<rgb, 4>& palette,
                          bool truecolor, int left, int top) {
    if (!picture_is_whole(picture)) return {};
    std::string out;
    const int w = picture.width;
    for (int y = 0; y < picture.height; y += 2) {
        out += "\x1b[";
        append_number(out, int64_t{top} + y / 2 + 1);
        out += ';';
        append_number(out, int64_t{left} + 1);
        out += 'H';
        const uint8_t* upper = picture.index.data() + static_cast<size_t>(y) * w;
        const uint8_t* lower = y + 1 < picture.height ? upper + w : nullptr;
        int fg = -1, bg = -1;  // the colours in force; none yet in this row
        for (int x = 0; x < w; ++x) {
            const int f = upper[x] & 3;
            const int b = lower != nullptr ? lower[x] & 3 : 0;
            if (f != fg || b != bg) {
                out += "\x1b[";
                if (f != fg) append_color(out, true, palette[static_cast<size_t>(f)], truecolor);
                if (f != fg && b != bg) out += ';';
                if (b != bg) append_color(out, false, palette[static_cast<size_t>(b)], truecolor);
                out += 'm';
                fg = f;
                bg = b;
            }
            out += "\xe2\x96\x80";  // U+2580 upper half block
        }
        out += "\x1b[0m";
    }
    return out;
}

// ----------------------------------------------------------------- answers

namespace {

// Reads a decimal number at bytes[at], moving at past it; saturates at a
// million, far above any real answer; -1 when there is no digit.
int read_number(std::string_view bytes, size_t& at) {
    if (at >= bytes.size() || bytes[at] < '0' || bytes[at] > '9') return -1;
    int n = 0;
    for (; at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9'; ++at)
        n = std::min(1000000, n * 10 + (bytes[at] - '0'));
    return n;
}

// The parameters and final byte of the control sequence "ESC [ ? ..." or
// "ESC [ ..." starting at bytes[at]; false when it is cut off.
struct control_sequence {
    bool private_marker = false;
    std::vector<int> parameters;
    char final = 0;
    size_t end = 0;  // index after the final byte
};

bool read_control_sequence(std::string_view bytes, size_t at, control_sequence& cs) {
    at += 2;  // ESC [
    if (at < bytes.size() && bytes[at] == '?') {
        cs.private_marker = true;
        ++at;
    }
    while (at < bytes.size()) {
        const char ch = bytes[at];
        if (ch >= '0' && ch <= '9') {
            cs.parameters.push_back(read_number(bytes, at));
        } else if (ch == ';') {
            ++at;
        } else if (ch >= 0x40 && ch <= 0x7e) {
            cs.final = ch;
            cs.end = at + 1;
            return true;
        } else {
            ++at;
        }
    }
    return false;
}

}  // namespace

terminal_answers parse_terminal_answers(std::string_view bytes) {
    terminal_answers a;
    for (size_t at = 0; at + 1 < bytes.size();) {
        if (bytes[at] != '\x1b') {
            ++at;
            continue;
        }
        if (bytes[at + 1] == '_' && at + 2 < bytes.size() && bytes[at + 2] == 'G') {
            // Kitty's answer: ESC _ G keys ; message ESC backslash.
            const size_t end = bytes.find("\x1b\\", at + 3);
            const std::string_view body = bytes.substr(
                at + 3, end == std::string_view::npos ? std::string_view::npos : end - (at + 3));
            const size_t semi = body.find(';');
            if (semi != std::string_view::npos && body.substr(semi + 1, 2) == "OK") a.kitty = true;
            if (end == std::string_view::npos) break;
            at = end + 2;
        } else if (bytes[at + 1] == '[') {
            control_sequence cs;
            if (!read_control_sequence(bytes, at, cs)) break;
            if (cs.private_marker && cs.final == 'c') {
                a.attributes = true;
                // The first parameter is the terminal class; the rest are
                // the features, 4 being sixel graphics.
                for (size_t i = 1; i < cs.parameters.size(); ++i)
                    if (cs.parameters[i] == 4) a.sixel = true;
            } else if (!cs.private_marker && cs.final == 't' && cs.parameters.size() == 3 &&
                       cs.parameters[0] == 4 && cs.parameters[1] > 0 && cs.parameters[2] > 0) {
                a.pixel_height = cs.parameters[1];
                a.pixel_width = cs.parameters[2];
            }
            at = cs.end;
        } else {
            ++at;
        }
    }
    return a;
}

// ------------------------------------------------------------------- views

namespace {

// The terminal as the view found it, and what it needs to put it back.
// The restorer may run in a signal handler, so it only reads these and
// calls write and tcsetattr.
struct terminal_state {
    int in_fd = -1;   // where keys and answers are read
    int out_fd = -1;  // where pictures are written
    int tty_fd = -1;  // /dev/tty when the view opened it
    struct termios saved {};
    bool saved_valid = false;
    const char* restore_text = "";
    volatile std::sig_atomic_t active = 0;
    terminal_graphics kind = terminal_graphics::blocks;
    bool truecolor = true;
    int cell_width = 0;  // from the terminal's answer, 0 when unknown
    int cell_height = 0;
};

terminal_state terminal;

// Putting the terminal back. A signal may cut a picture off in the middle
// of a sixel or kitty string, which would swallow what follows; the string
// terminator first ends it (and is ignored where no string is open).
constexpr char restore_normal[] = "\x1b\\\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr char restore_kitty[] = "\x1b\\\x1b_Ga=d,d=A,q=2\x1b\\\x1b[0m\x1b[?25h\x1b[?1049l";

// Writes to the terminal do not check for errors: a terminal that went
// away has nothing more to show.
void restore_terminal() {
    if (!terminal.active) return;
    terminal.active = 0;
    (void)write_all(terminal.out_fd, terminal.restore_text, std::strlen(terminal.restore_text));
    if (terminal.saved_valid) ::tcsetattr(terminal.in_fd, TCSANOW, &terminal.saved);
}

void release_fds() {
    if (terminal.tty_fd >= 0) ::close(terminal.tty_fd);
    terminal.tty_fd = terminal.in_fd = terminal.out_fd = -1;
}

// The length of the answer the terminal sent at the start of bytes, 0 when
// they start with a key: a query's late answer must not end a key wait.
size_t terminal_answer_length(std::string_view bytes) {
    if (bytes.size() < 3 || bytes[0] != '\x1b') return 0;
    if (bytes[1] == '_' && bytes[2] == 'G') {
        const size_t end = bytes.find("\x1b\\", 3);
        return end == std::string_view::npos ? bytes.size() : end + 2;
    }
    if (bytes[1] != '[') return 0;
    control_sequence cs;
    if (!read_control_sequence(bytes, 0, cs)) return 0;
    const bool answer =
        (cs.private_marker && cs.final == 'c') || (cs.final == 't' && !cs.parameters.empty());
    return answer ? cs.end : 0;
}

// Sends the queries and collects the answers until the primary device
// attributes arrive or the time is up, so that a silent terminal costs at
// most that long.
terminal_answers ask_terminal(bool kitty_query, bool size_query) {
    std::string query;
    if (kitty_query) query += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
    if (size_query) query += "\x1b[14t";
    query += "\x1b[c";
    write_all(terminal.out_fd, query);

    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(150);
    std::string answers;
    terminal_answers a;
    while (!a.attributes && answers.size() < 4096) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) break;
        struct pollfd p {
            terminal.in_fd, POLLIN, 0
        };
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0 || (p.revents & POLLIN) == 0) break;
        char buf[256];
        const ssize_t n = ::read(terminal.in_fd, buf, sizeof buf);
        if (n <= 0) break;
        answers.append(buf, static_cast<size_t>(n));
        a = parse_terminal_answers(answers);
    }
    return a;
}

struct terminal_size {
    int columns = 80, rows = 24, pixel_width = 0, pixel_height = 0;
    bool operator==(const terminal_size&) const = default;
};

terminal_size current_terminal_size() {
    terminal_size s;
    struct winsize ws {};
    if (::ioctl(terminal.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        s.columns = ws.ws_col;
        s.rows = ws.ws_row;
        s.pixel_width = ws.ws_xpixel;
        s.pixel_height = ws.ws_ypixel;
    }
    return s;
}

// The size of a character cell in pixels: from the window size where the
// terminal reports it, else from its answer, else a common 8 by 16.
void cell_size(const terminal_size& s, int& width, int& height) {
    width = s.pixel_width > 0 ? s.pixel_width / s.columns : terminal.cell_width;
    height = s.pixel_height > 0 ? s.pixel_height / s.rows : terminal.cell_height;
    if (width <= 0 || height <= 0) {
        width = 8;
        height = 16;
    }
    // No real cell is larger; this keeps a terminal's odd answer from
    // growing the picture past what is sensible.
    width = std::min(width, 1024);
    height = std::min(height, 1024);
}

// The largest pictures drawn, four times the screen and more: a terminal
// that reports a huge size gets a picture of this size, not one that
// exhausts the memory.
constexpr int max_block_columns = 1280, max_block_rows = 800;
constexpr int max_image_width = 4096, max_image_height = 4096;

std::string picture_text(const screen_image& screen, const terminal_size& s) {
    std::string out = "\x1b[0m\x1b[H\x1b[2J";
    int cell_w = 0, cell_h = 0;
    if (terminal.kind == terminal_graphics::blocks) {
        // A half block is a cell wide and half a cell tall.
        if (s.pixel_width > 0 && s.pixel_height > 0) {
            cell_size(s, cell_w, cell_h);
        } else {
            cell_w = 1;
            cell_h = 2;
        }
        const size2 fit = fit_to_grid(screen, std::min(s.columns, max_block_columns),
                                      std::min(s.rows * 2, max_block_rows), cell_w * 2, cell_h);
        const std::vector<uint8_t> pixels = resample_max(screen, fit.width, fit.height);
        out += encode_blocks({pixels, fit.width, fit.height}, screen.palette, terminal.truecolor,
                             (s.columns - fit.width) / 2, (s.rows - (fit.height + 1) / 2) / 2);
        return out;
    }
    // Images keep the last row free, so that the picture never scrolls.
    cell_size(s, cell_w, cell_h);
    const int rows = std::max(1, s.rows - 1);
    const size2 fit = fit_to_grid(screen, std::min(s.columns * cell_w, max_image_width),
                                  std::min(rows * cell_h, max_image_height), 1, 1);
    const std::vector<uint8_t> pixels = resample_max(screen, fit.width, fit.height);
    const int used_columns = (fit.width + cell_w - 1) / cell_w;
    const int used_rows = (fit.height + cell_h - 1) / cell_h;
    out += "\x1b[";
    append_number(out, std::max(0, (rows - used_rows) / 2) + 1);
    out += ';';
    append_number(out, std::max(0, (s.columns - used_columns) / 2) + 1);
    out += 'H';
    const index_picture picture{pixels, fit.width, fit.height};
    out += terminal.kind == terminal_graphics::kitty
               ? encode_kitty(picture, screen.palette, screen.colors)
               : encode_sixel(picture, screen.palette, screen.colors);
    return out;
}

bool open_terminal(terminal_graphics kind) {
    if (terminal.active) restore_terminal();
    release_fds();
    terminal.tty_fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    terminal.out_fd = ::isatty(1) ? 1 : terminal.tty_fd;
    terminal.in_fd = terminal.tty_fd >= 0 ? terminal.tty_fd : (::isatty(0) ? 0 : -1);
    if (terminal.out_fd < 0 || terminal.in_fd < 0) {
        std::fputs("kurvo: there is no terminal to show the screen in\n", stderr);
        release_fds();
        return false;
    }

    // The restorer is in place and armed before anything changes, so that a
    // signal at any moment finds the terminal restorable. The platform
    // empties its list of restorers whenever it has run them, so each open
    // registers again (a second registration is ignored).
    terminal.saved_valid = ::tcgetattr(terminal.in_fd, &terminal.saved) == 0;
    terminal.restore_text = restore_normal;
    platform::add_terminal_restorer(restore_terminal);
    terminal.active = 1;

    // Keys without Enter and without echo; Enter arrives as a carriage
    // return, as on the PC. Ctrl-C still interrupts (and the restorer puts
    // the terminal back); suspending and quitting are off, since either
    // would leave the terminal in this state.
    if (terminal.saved_valid) {
        struct termios raw = terminal.saved;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
        raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IXON);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        raw.c_cc[VQUIT] = _POSIX_VDISABLE;
        raw.c_cc[VSUSP] = _POSIX_VDISABLE;
        ::tcsetattr(terminal.in_fd, TCSANOW, &raw);
    }
    write_all(terminal.out_fd, "\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J");

    const terminal_size s = current_terminal_size();
    const bool need_cells = kind != terminal_graphics::blocks && s.pixel_width <= 0;
    terminal.cell_width = terminal.cell_height = 0;
    if (kind == terminal_graphics::best || need_cells) {
        const terminal_answers a = ask_terminal(kind == terminal_graphics::best, need_cells);
        if (a.pixel_width > 0 && a.pixel_height > 0) {
            terminal.cell_width = a.pixel_width / s.columns;
            terminal.cell_height = a.pixel_height / s.rows;
        }
        if (kind == terminal_graphics::best)
            kind = a.kitty   ? terminal_graphics::kitty
                   : a.sixel ? terminal_graphics::sixel
                             : terminal_graphics::blocks;
    }
    terminal.kind = kind;
    if (kind == terminal_graphics::kitty) terminal.restore_text = restore_kitty;
    const char* colorterm = std::getenv("COLORTERM");
    terminal.truecolor = colorterm != nullptr && (std::strstr(colorterm, "truecolor") != nullptr ||
                                                  std::strstr(colorterm, "24bit") != nullptr);
    return true;
}

int await_terminal_key(const screen_image& screen) {
    if (!terminal.active) return -1;
    terminal_size shown = current_terminal_size();
    write_all(terminal.out_fd, picture_text(screen, shown));
    for (;;) {
        // Wake now and then to redraw when the terminal has been resized.
        struct pollfd p {
            terminal.in_fd, POLLIN, 0
        };
        const int r = ::poll(&p, 1, 200);
        if (r < 0 && errno != EINTR) return -1;
        if (r <= 0) {
            const terminal_size now = current_terminal_size();
            if (!(now == shown)) {
                shown = now;
                write_all(terminal.out_fd, picture_text(screen, shown));
            }
            continue;
        }
        if ((p.revents & POLLIN) == 0) return -1;  // hung up
        char buf[64];
        const ssize_t n = ::read(terminal.in_fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        std::string_view got(buf, static_cast<size_t>(n));
        for (size_t skip; (skip = terminal_answer_length(got)) > 0;) got.remove_prefix(skip);
        if (got.empty()) continue;
        // The first byte is the key; the rest of an escape sequence goes.
        return static_cast<unsigned char>(got[0]);
    }
}

void close_terminal() {
    restore_terminal();
    release_fds();
}

bool open_best(int16_t) { return open_terminal(terminal_graphics::best); }
bool open_kitty(int16_t) { return open_terminal(terminal_graphics::kitty); }
bool open_sixel(int16_t) { return open_terminal(terminal_graphics::sixel); }
bool open_blocks(int16_t) { return open_terminal(terminal_graphics::blocks); }

constexpr platform::view best_view{"terminal", open_best, await_terminal_key, close_terminal};
constexpr platform::view kitty_view{"kitty", open_kitty, await_terminal_key, close_terminal};
constexpr platform::view sixel_view{"sixel", open_sixel, await_terminal_key, close_terminal};
constexpr platform::view blocks_view{"blocks", open_blocks, await_terminal_key, close_terminal};

}  // namespace

const platform::view* terminal_view(terminal_graphics kind) {
    switch (kind) {
    case terminal_graphics::kitty:
        return &kitty_view;
    case terminal_graphics::sixel:
        return &sixel_view;
    case terminal_graphics::blocks:
        return &blocks_view;
    case terminal_graphics::best:
        break;
    }
    return &best_view;
}

}  // namespace views
