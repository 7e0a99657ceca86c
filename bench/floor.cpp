// The floor: the least a plotting command can do for the same job as kurvo,
// built static. It reads at most 1000 points ("x y" a line) with strtod,
// scales them to a 640x200 one-bit screen, joins them with Bresenham lines
// and writes the screen as a 640x400 PNG (each row twice: the screen in
// display proportions, as kurvo's snapshot is) with libpng's default
// settings. No axes, no text, no checks beyond what keeps it safe. bench/compare times kurvo
// against it, so the figure says what kurvo's own work costs over the bare
// minimum of starting, reading, drawing and encoding.
//
//   floor DATA_FILE OUT.png
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int width = 640;
constexpr int height = 200;
constexpr int row_bytes = width / 8;
constexpr int max_points = 1000;

unsigned char screen[height][row_bytes];
double xs[max_points];
double ys[max_points];

void set_pixel(int x, int y) {
    if (x < 0 || x >= width || y < 0 || y >= height) return;
    screen[y][x >> 3] = static_cast<unsigned char>(screen[y][x >> 3] | (0x80 >> (x & 7)));
}

void line(int x0, int y0, int x1, int y1) {
    int dx = std::abs(x1 - x0);
    int dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1;
    int sy = y0 < y1 ? 1 : -1;
    int e = dx + dy;
    for (;;) {
        set_pixel(x0, y0);
        if (x0 == x1 && y0 == y1) return;
        int e2 = 2 * e;
        if (e2 >= dy) {
            e += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            e += dx;
            y0 += sy;
        }
    }
}

// Maps v from [lo, hi] onto [0, n - 1]; NaN and everything outside land on
// the nearest edge, so the conversion to int is always defined.
int to_pixel(double v, double lo, double hi, int n) {
    double t = hi > lo ? (v - lo) / (hi - lo) : 0.0;
    if (!(t >= 0.0)) t = 0.0;
    if (t > 1.0) t = 1.0;
    return static_cast<int>(t * (n - 1));
}

bool write_png(const char* path) {
    FILE* out = std::fopen(path, "wb");
    if (out == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, width, 2 * height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (auto& row : screen) {
        png_write_row(png, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: floor DATA_FILE OUT.png\n", stderr);
        return 2;
    }
    FILE* in = std::fopen(argv[1], "r");
    if (in == nullptr) return 1;
    char text[200];
    int n = 0;
    while (n < max_points && std::fgets(text, sizeof text, in) != nullptr) {
        if (text[0] == ';') continue;
        char* end = nullptr;
        double x = std::strtod(text, &end);
        if (end == text) continue;
        char* end2 = nullptr;
        double y = std::strtod(end, &end2);
        if (end2 == end) continue;
        xs[n] = x;
        ys[n] = y;
        ++n;
    }
    std::fclose(in);
    double x_lo = HUGE_VAL, x_hi = -HUGE_VAL, y_lo = HUGE_VAL, y_hi = -HUGE_VAL;
    for (int i = 0; i < n; ++i) {
        if (xs[i] < x_lo) x_lo = xs[i];
        if (xs[i] > x_hi) x_hi = xs[i];
        if (ys[i] < y_lo) y_lo = ys[i];
        if (ys[i] > y_hi) y_hi = ys[i];
    }
    for (int i = 1; i < n; ++i) {
        line(to_pixel(xs[i - 1], x_lo, x_hi, width),
             height - 1 - to_pixel(ys[i - 1], y_lo, y_hi, height),
             to_pixel(xs[i], x_lo, x_hi, width), height - 1 - to_pixel(ys[i], y_lo, y_hi, height));
    }
    return write_png(argv[2]) ? 0 : 1;
}
