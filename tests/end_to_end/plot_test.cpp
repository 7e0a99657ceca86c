// The real program drawing plots: the frame on the device clip window, the
// ticks of a frame and of a full grid, the labels' texts and cells, the
// title, the colours of each mode, and the ends of unusual inputs, read from
// the snapshot and the transcript of each run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/font.h"
#include "tests/support/png_picture.h"
#include "tests/end_to_end/run_kurvo.h"

namespace {

using picture = support::png_picture;

using end_to_end::banner;

struct plot_run {
    end_to_end::run_result result;
    picture snapshot;
    std::string transcript;
    bool snapshot_written = false;
};

// kurvo with these words, the data on its standard input, in the mode that
// graphics selects ("" leaves GRAPHICS unset: 640 pixels), with these
// settings besides. The snapshot holds the device's own pixels.
plot_run run_plot(const std::vector<std::string>& args, const std::string& graphics,
                  const std::string& data = "", const std::vector<std::string>& settings = {}) {
    const std::string dir = end_to_end::scratch_dir();
    end_to_end::run_options options;
    options.args = args;
    options.stdin_data = data;
    options.env = {"KURVO_SNAPSHOT=" + dir + "/plot.png", "KURVO_TRANSCRIPT=" + dir + "/plot.txt",
                   "KURVO_SNAPSHOT_SCALE=device"};
    options.env.insert(options.env.end(), settings.begin(), settings.end());
    if (!graphics.empty()) options.env.push_back("GRAPHICS=" + graphics);
    plot_run run;
    run.result = end_to_end::run_kurvo(options);
    struct stat info;
    run.snapshot_written = stat((dir + "/plot.png").c_str(), &info) == 0;
    run.snapshot = support::read_png(dir + "/plot.png");
    run.transcript = end_to_end::read_file(dir + "/plot.txt");
    return run;
}

// The layout, the viewing transformation and the axis lengths of a plot with
// the default layout (numbers on, unless no_numbers), written out plainly
// from the layout formulas: NDC space 1.0 by 0.648 on a display of the
// same proportions, 200 rows, 8 by 8 character cells.
struct reference_plot {
    int dev_width;
    double plot_x, plot_y, plot_width, plot_height;
    double umin, umax, vmin, vmax;
    double xscale, yscale, height_used, sx, tx, sy, ty;
    double cell_dx, cell_dy, tick_dx, tick_dy;

    reference_plot(int width, double x_min, double x_max, double y_min, double y_max,
                   bool title = false, bool no_numbers = false)
        : dev_width(width), umin(x_min), umax(x_max), vmin(y_min), vmax(y_max) {
        const int rows = 200 / 8, cols = dev_width / 8;
        plot_x = 0.0, plot_y = 0.0, plot_width = 1.0, plot_height = 1.0;
        if (title) plot_height = plot_height - 1.5 / rows;
        if (!no_numbers) {
            plot_x = plot_x + 9.0 / cols;
            plot_width = plot_width - 9.0 / cols;
            plot_y = plot_y + 1.5 / rows;
            plot_height = plot_height - 1.5 / rows;
        }
        plot_height = plot_height * 0.648;
        plot_y = plot_y * 0.648;
        const double vp_xmin = plot_x, vp_xmax = plot_x + plot_width;
        const double vp_ymin = plot_y, vp_ymax = plot_y + plot_height;
        const double aspect = 0.648 / 1.0;
        height_used = (200 - 1) / aspect / (1.0 / 0.648);
        xscale = (dev_width - 1) / 1.0;
        yscale = height_used / 0.648;
        sx = (vp_xmax - vp_xmin) * xscale / (umax - umin);
        tx = (umax * vp_xmin - umin * vp_xmax) * xscale / (umax - umin);
        sy = -(vp_ymax - vp_ymin) * yscale / (vmax - vmin);
        ty = -yscale * (vmax * vp_ymin - vmin * vp_ymax) / (vmax - vmin) + height_used;
        cell_dx = (umax - umin) / (vp_xmax - vp_xmin) * 8 / dev_width;
        cell_dy = (vmax - vmin) / (vp_ymax - vp_ymin) * 8 / 200;
        const double t = 0.01 * std::sqrt(plot_width * plot_width + plot_height * plot_height);
        tick_dx = t / plot_width * (umax - umin);
        tick_dy = t / plot_height * (vmax - vmin);
    }

    int device_x(double x) const { return static_cast<int>(sx * x + tx); }
    int device_y(double y) const { return static_cast<int>(sy * y + ty); }
    // The axis lines, a hair inside the window's edges.
    int left() const { return device_x(umin + tick_dx * 1e-7); }
    int right() const { return device_x(umax - tick_dx * 1e-7); }
    int top() const { return device_y(vmax - tick_dy * 1e-7); }
    int bottom() const { return device_y(vmin + tick_dy * 1e-7); }

    // The character cell of the text written at world (x, y): the device
    // point held on the screen, the column of its left edge, the row whose
    // glyph middle is the last at or above it.
    struct cell {
        int row, column;
    };
    cell cell_at(double x, double y) const {
        int dx = device_x(x), dy = device_y(y);
        dx = dx < 0 ? 0 : (dx >= dev_width ? dev_width - 1 : dx);
        dy = dy < 0 ? 0 : (dy >= 200 ? 199 : dy);
        return {(dy - 7 / 2) / 8, dx / 8};
    }
};

// The glyphs of text stand in the cells from c on, in the colour lit.
void expect_text_at(const picture& p, const std::string& text, reference_plot::cell c, int lit) {
    for (std::size_t k = 0; k < text.size(); ++k) {
        const platform::glyph_rows& rows = platform::glyph(static_cast<uint8_t>(text[k]));
        int mismatches = 0;
        for (int r = 0; r < 8; ++r)
            for (int b = 0; b < 8; ++b) {
                int expected = (rows[static_cast<std::size_t>(r)] >> (7 - b)) & 1 ? lit : 0;
                int x = (c.column + static_cast<int>(k)) * 8 + b, y = c.row * 8 + r;
                if (p.at(x, y) != expected) ++mismatches;
            }
        EXPECT_EQ(mismatches, 0) << "'" << text << "' character " << k << " at row " << c.row
                                 << " column " << c.column + static_cast<int>(k);
    }
}

struct mode_case {
    const char* graphics;
    int width;
    int lit;  // the highest colour index: frame and text
};
const mode_case modes[] = {{"4", 320, 3}, {"5", 320, 3}, {"", 640, 1}};

// ------------------------------------------------------------ the frame

TEST(plot, frame_and_ticks_on_the_device) {
    for (const auto& m : modes) {
        SCOPED_TRACE(std::string("GRAPHICS=") + m.graphics);
        plot_run run = run_plot({"-x", "0", "8", "-y", "0", "100"}, m.graphics);
        ASSERT_EQ(run.result.status, 0) << run.result.out;
        ASSERT_TRUE(run.snapshot.ok);
        const picture& p = run.snapshot;
        ASSERT_EQ(p.width, m.width);
        reference_plot ref(m.width, 0, 8, 0, 100);
        const int left = ref.left(), right = ref.right(), top = ref.top(), bottom = ref.bottom();
        // The left and top axes on the device clip window's edges.
        EXPECT_EQ(left, static_cast<int>(ref.xscale * ref.plot_x));
        EXPECT_EQ(top, 0);
        for (int y = top; y <= bottom; ++y) {
            EXPECT_EQ(p.at(left, y), m.lit) << "left axis, row " << y;
            EXPECT_EQ(p.at(right, y), m.lit) << "right axis, row " << y;
        }
        for (int x = left; x <= right; ++x) {
            EXPECT_EQ(p.at(x, top), m.lit) << "top axis, column " << x;
            EXPECT_EQ(p.at(x, bottom), m.lit) << "bottom axis, column " << x;
        }
        // Bottom axis: a tick at every minor position 1 .. 7 inside the
        // frame; a row further up only the majors 2, 4, 6 reach.
        const int minor_tip = ref.device_y(ref.tick_dy * 1e-7 + ref.tick_dy);
        const int major_tip = ref.device_y(ref.tick_dy * 1e-7 + 2 * ref.tick_dy);
        ASSERT_LT(major_tip, minor_tip - 1);
        std::vector<int> minors, majors, found_minors, found_majors;
        for (int x = 1; x <= 7; ++x) minors.push_back(ref.device_x(x));
        for (int x = 2; x <= 6; x += 2) majors.push_back(ref.device_x(x));
        for (int x = left + 1; x < right; ++x) {
            if (p.lit(x, minor_tip)) found_minors.push_back(x);
            if (p.lit(x, minor_tip - 1)) found_majors.push_back(x);
        }
        EXPECT_EQ(found_minors, minors);
        EXPECT_EQ(found_majors, majors);
        // Nothing else inside the frame, away from its ticks: there are no
        // data.
        const int margin_y = bottom - major_tip + 1;
        const int margin_x = ref.device_x(2 * ref.tick_dx) - ref.device_x(0) + 1;
        int stray = 0;
        for (int y = top + margin_y; y < bottom - margin_y; ++y)
            for (int x = left + margin_x; x < right - margin_x; ++x) stray += p.lit(x, y);
        EXPECT_EQ(stray, 0);
    }
}

TEST(plot, full_grid_lines_at_the_major_positions) {
    for (const auto& m : modes) {
        SCOPED_TRACE(std::string("GRAPHICS=") + m.graphics);
        plot_run run = run_plot({"-x", "0", "8", "-y", "0", "100", "-g", "2"}, m.graphics);
        ASSERT_EQ(run.result.status, 0) << run.result.out;
        ASSERT_TRUE(run.snapshot.ok);
        const picture& p = run.snapshot;
        reference_plot ref(m.width, 0, 8, 0, 100);
        const int left = ref.left(), right = ref.right(), top = ref.top(), bottom = ref.bottom();
        // Horizontal lines at every major y, from the left axis across;
        // vertical lines at every major x, from the bottom axis up.
        for (double v : {20.0, 40.0, 60.0, 80.0}) {
            int y = ref.device_y(v);
            for (int x = left; x <= right; ++x) EXPECT_TRUE(p.lit(x, y)) << v << " at " << x;
        }
        for (double u : {2.0, 4.0, 6.0}) {
            int x = ref.device_x(u);
            for (int y = top; y <= bottom; ++y) EXPECT_TRUE(p.lit(x, y)) << u << " at " << y;
        }
        // The top axis carries minor ticks only: at the odd positions a tick
        // of the minor length, pointing down.
        const int minor_depth = ref.device_y(100 - ref.tick_dy * 1e-7 - ref.tick_dy);
        for (double u : {1.0, 3.0, 5.0, 7.0}) {
            int x = ref.device_x(u);
            EXPECT_TRUE(p.lit(x, minor_depth)) << u;
            EXPECT_FALSE(p.lit(x, minor_depth + 2)) << u;
        }
        // Between the grid lines nothing is lit in the middle of a cell.
        int x_mid = ref.device_x(3.5), y_mid = ref.device_y(50);
        EXPECT_FALSE(p.lit(x_mid, y_mid));
    }
}

// ----------------------------------------------------------- the labels

TEST(plot, label_texts_and_cells) {
    for (const auto& m : modes) {
        SCOPED_TRACE(std::string("GRAPHICS=") + m.graphics);
        plot_run run = run_plot({"-x", "0", "8", "-y", "0", "100"}, m.graphics);
        ASSERT_EQ(run.result.status, 0);
        // The console saw the banner, the blank of the machine check, the
        // vertical labels from the top down and the horizontal ones.
        EXPECT_EQ(run.transcript, banner + " " +
                                      "100"
                                      "80"
                                      "60"
                                      "40"
                                      "20"
                                      "0"
                                      "0"
                                      "2"
                                      "4"
                                      "6"
                                      "8");
        EXPECT_EQ(run.result.out, banner + " ");
        reference_plot ref(m.width, 0, 8, 0, 100);
        const char* vertical[] = {"100", "80", "60", "40", "20", "0"};
        double y = 100 - ref.cell_dy;
        for (const char* label : vertical) {
            double x = 0 - (std::string(label).size() + 1) * ref.cell_dx;
            expect_text_at(run.snapshot, label, ref.cell_at(x, y), m.lit);
            y = y - ((100 - ref.cell_dy) - 0) / 5;
        }
        double u = 0;
        for (const char* label : {"0", "2", "4", "6", "8"}) {
            expect_text_at(
                run.snapshot, label,
                ref.cell_at(u - std::string(label).size() * ref.cell_dx, 0 - 1.5 * ref.cell_dy),
                m.lit);
            u = u + 2;
        }
        // The horizontal labels stand below the bottom edge: on the last row.
        EXPECT_EQ(ref.cell_at(0, 0 - 1.5 * ref.cell_dy).row, 24);
    }
}

TEST(plot, the_title_above_the_window) {
    for (const auto& m : modes) {
        SCOPED_TRACE(std::string("GRAPHICS=") + m.graphics);
        plot_run run = run_plot({"-x", "0", "8", "-y", "0", "100", "-l", "Damped"}, m.graphics);
        ASSERT_EQ(run.result.status, 0);
        EXPECT_EQ(run.transcript.substr(run.transcript.size() - 6), "Damped");
        reference_plot ref(m.width, 0, 8, 0, 100, true);
        // A tenth of the x range in, a fiftieth of the y range above the top.
        reference_plot::cell c = ref.cell_at(0 * 0.9 + 8 * 0.1, 100 * 1.02 - 0 * 0.02);
        EXPECT_EQ(c.row, 0);
        expect_text_at(run.snapshot, "Damped", c, m.lit);
    }
}

// A UTF-8 title under utf-8, chosen by the setting or by the locale, is
// drawn a character a cell with the code page's glyphs; under cp437 a byte
// a cell. The transcript keeps the bytes as they were.
TEST(plot, a_utf8_title_is_drawn_with_the_code_pages_glyphs) {
    struct charset_case {
        std::vector<std::string> settings;
        std::string drawn;  // in code page 437
    };
    const std::string title = "Größe in µm";
    const std::string glyphs = "Gr\x94\xE1\x65 in \xE6m";
    const charset_case cases[] = {
        {{"KURVO_CHARSET=utf-8"}, glyphs},
        {{"LANG=de_DE.UTF-8"}, glyphs},
        // kurvo.exe runs in the UTF-8 locale wine needs for its arguments
        // (tests/windows/run-exe).
        {{}, end_to_end::windows_program() ? glyphs : title},
        {{"LANG=C.UTF-8", "KURVO_CHARSET=cp437"}, title},
    };
    for (const auto& m : modes) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string("GRAPHICS=") + m.graphics +
                         (c.settings.empty() ? "" : " " + c.settings.back()));
            plot_run run = run_plot({"-x", "0", "8", "-y", "0", "100", "-l", "\"" + title + "\""},
                                    m.graphics, "", c.settings);
            ASSERT_EQ(run.result.status, 0);
            EXPECT_EQ(run.result.err, "");
            ASSERT_GE(run.transcript.size(), title.size());
            EXPECT_EQ(run.transcript.substr(run.transcript.size() - title.size()), title);
            reference_plot ref(m.width, 0, 8, 0, 100, true);
            expect_text_at(run.snapshot, c.drawn, ref.cell_at(0.8, 102), m.lit);
        }
    }
}

TEST(plot, log_axes_label_the_decades) {
    plot_run run = run_plot({"-xl", "-yl"}, "4", "1 10\n1000 0.01\n");
    ASSERT_EQ(run.result.status, 0) << run.result.out;
    EXPECT_EQ(run.transcript, banner + " " +
                                  "1e1"
                                  "1e0"
                                  "1e-1"
                                  "1e-2"
                                  "1e0"
                                  "1e1"
                                  "1e2"
                                  "1e3");
}

// ------------------------------------------------------------ colours

TEST(plot, colours_of_each_mode) {
    struct colour_case {
        const char* graphics;
        const char* style;
        int data;  // palette index of the data line
        platform::rgb rgb;
    };
    const colour_case cases[] = {
        {"4", "1", 3, {0xFF, 0xFF, 0xFF}},   // the default: dev_max_color, white
        {"4", "11", 2, {0xFF, 0x55, 0xFF}},  // 3 - 1: light magenta in mode 4
        {"5", "11", 2, {0xFF, 0x55, 0x55}},  // light red in mode 5
        {"4", "10", 2, {0xFF, 0x55, 0xFF}},  // S = 0 is solid too
        {"4", "21", 1, {0x55, 0xFF, 0xFF}},  // 3 - 2: light cyan
        {"5", "21", 1, {0x55, 0xFF, 0xFF}},
        {"4", "31", 0, {0x00, 0x00, 0x00}},  // 3 - 3: colour 0, nothing shows
        {"4", "41", 3, {0xFF, 0xFF, 0xFF}},  // 3 - 4 masked: the cycle repeats
        {"", "11", 1, {0xFF, 0xFF, 0xFF}},   // two colours: the 1-bit drawer lights
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("GRAPHICS=") + c.graphics + " -m " + c.style);
        // A horizontal line across the middle of the window.
        plot_run run =
            run_plot({"-x", "0", "8", "-y", "0", "100", "-m", c.style}, c.graphics, "0 50\n8 50\n");
        ASSERT_EQ(run.result.status, 0);
        ASSERT_TRUE(run.snapshot.ok);
        const picture& p = run.snapshot;
        reference_plot ref(p.width, 0, 8, 0, 100);
        const int y = ref.device_y(50);
        for (int x = ref.device_x(1.5); x < ref.device_x(6.5); ++x)
            EXPECT_EQ(p.at(x, y), c.data) << x;
        ASSERT_GT(p.palette.size(), static_cast<std::size_t>(c.data));
        EXPECT_EQ(p.palette[c.data].r, c.rgb.r);
        EXPECT_EQ(p.palette[c.data].g, c.rgb.g);
        EXPECT_EQ(p.palette[c.data].b, c.rgb.b);
        // The frame stays in the highest colour.
        EXPECT_EQ(p.at(ref.left(), y), static_cast<int>(p.palette.size()) - 1);
    }
}

TEST(plot, markers_in_their_colour) {
    // -25: markers of type 5 (a cross) in colour 3 - 2 = 1, light cyan.
    plot_run run = run_plot({"-x", "0", "8", "-y", "0", "100", "-m", "-25"}, "4", "4 50\n");
    ASSERT_EQ(run.result.status, 0);
    const picture& p = run.snapshot;
    reference_plot ref(320, 0, 8, 0, 100);
    const int cx = ref.device_x(4), cy = ref.device_y(50);
    // The fitted cross of the 320-pixel modes: (-4,-3)-(4,3) and (4,-3)-(-4,3).
    EXPECT_EQ(p.at(cx - 4, cy - 3), 1);
    EXPECT_EQ(p.at(cx + 4, cy + 3), 1);
    EXPECT_EQ(p.at(cx + 4, cy - 3), 1);
    EXPECT_EQ(p.at(cx - 4, cy + 3), 1);
    EXPECT_EQ(p.at(cx, cy - 3), 0);
    EXPECT_EQ(p.palette[1].r, 0x55);
    EXPECT_EQ(p.palette[1].g, 0xFF);
    EXPECT_EQ(p.palette[1].b, 0xFF);
}

// ------------------------------------------------------- unusual inputs

// An input without points is drawn as the frame of the limits 0 and 1
// wherever the data would have supplied them: the same picture and labels
// as those limits given on the command line.
TEST(plot, an_input_without_points_draws_the_frame_of_0_to_1) {
    struct empty_case {
        std::vector<std::string> args, same_as;
    };
    const empty_case cases[] = {
        {{}, {"-x", "0", "1", "-y", "0", "1"}},
        {{"-y", "-5", "5"}, {"-x", "0", "1", "-y", "-5", "5"}},
        {{"-x", "0.5"}, {"-x", "0.5", "1", "-y", "0", "1"}},
        {{"-xl", "-yl", "-y", "2", "3"}, {"-xl", "1", "10", "-yl", "100", "1000"}},
    };
    for (const auto& c : cases) {
        std::string name;
        for (const auto& w : c.args) name += w + " ";
        SCOPED_TRACE(name);
        plot_run empty = run_plot(c.args, "4", "; only a comment\n\n");
        plot_run given = run_plot(c.same_as, "4", "");
        ASSERT_EQ(empty.result.status, 0) << empty.result.out;
        ASSERT_TRUE(empty.snapshot.ok);
        EXPECT_EQ(empty.transcript, given.transcript);
        EXPECT_TRUE(empty.snapshot == given.snapshot);
    }
    // The frame is there, labelled from 0 (the scaling of 0 .. 1 in five
    // steps of a hair under 0.2 reaches 1.2).
    plot_run run = run_plot({}, "4", "");
    EXPECT_EQ(run.transcript, banner + " " +
                                  "1.2"
                                  "1.0"
                                  "0.8"
                                  "0.6"
                                  "0.4"
                                  "0.2"
                                  "0.0"
                                  "0.0"
                                  "0.2"
                                  "0.4"
                                  "0.6"
                                  "0.8"
                                  "1.0"
                                  "1.2");
    reference_plot ref(320, 0, 1.2, 0, 1.2);
    for (int y = ref.top(); y <= ref.bottom(); ++y) EXPECT_TRUE(run.snapshot.lit(ref.left(), y));
}

TEST(plot, limits_no_window_can_hold_end_the_run_before_graphics) {
    struct range_case {
        std::vector<std::string> args;
        std::string data;
        std::string message;
    };
    const range_case cases[] = {
        {{}, "-1e308 1\n1e308 2\n", "axis limit -1e+308 out of range\n"},
        {{}, "1 2\n3 1.5e308\n", "axis limit 1.5e+308 out of range\n"},
        {{"-y", "0", "1e308"}, "1 2\n", "axis limit 1e+308 out of range\n"},
        {{"-xl", "-x", "0", "20000"}, "", "axis limit 20000 out of range\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        plot_run run = run_plot(c.args, "4", c.data);
        EXPECT_EQ(run.result.status, 1);
        EXPECT_EQ(run.result.out, banner + c.message);
        EXPECT_FALSE(run.snapshot_written) << "graphics mode was entered";
    }
}

TEST(plot, extreme_but_usable_limits_draw_a_plot) {
    struct extreme_case {
        const char* name;
        std::vector<std::string> args;
        std::string data;
    };
    const extreme_case cases[] = {
        {"the largest limits taken", {}, "-1e307 0\n1e307 1\n"},
        {"a constant too large for adding 1.0", {}, "1e20 1e20\n1e20 1e20\n"},
        {"neighbouring doubles", {}, "1 1\n1.0000000000000002 1\n"},
        {"subnormal values", {}, "0 1e-320\n1 3e-320\n"},
        {"all on one power of ten, log", {"-xl", "-yl"}, "100 5\n100 5\n"},
        {"reversed log limits", {"-xl", "1000", "10"}, "100 1\n"},
        {"the most decades taken", {"-xl", "-x", "-16000", "16000"}, "1 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plot_run run = run_plot(c.args, "4", c.data);
        EXPECT_FALSE(run.result.timed_out);
        EXPECT_EQ(run.result.status, 0) << run.result.out;
        EXPECT_TRUE(run.snapshot.ok);
        EXPECT_EQ(run.transcript.find("nan"), std::string::npos) << run.transcript.substr(0, 300);
        EXPECT_EQ(run.transcript.find("inf"), std::string::npos) << run.transcript.substr(0, 300);
    }
}

TEST(plot, viewports_without_extent) {
    struct viewport_case {
        const char* name;
        std::vector<std::string> args;
        bool invalid;  // the transformation reports and uses the whole NDC space
    };
    const viewport_case cases[] = {
        {"no width left by the numbers", {"-w", "0.225"}, false},
        {"no height left by the numbers", {"-h", "0.06"}, false},
        {"no width, no numbers", {"-w", "0", "-n"}, false},
        {"no width or height, no numbers", {"-w", "0", "-h", "0", "-n"}, false},
        {"reversed by the numbers", {"-w", "0.2"}, true},
        {"beyond the NDC width", {"-r", "0.5"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plot_run run = run_plot(c.args, "4", "0 0\n1 1\n2 0.5\n");
        EXPECT_FALSE(run.result.timed_out);
        EXPECT_EQ(run.result.status, 0);
        EXPECT_TRUE(run.snapshot.ok);
        EXPECT_EQ(run.transcript.find("invalid viewport") != std::string::npos, c.invalid);
    }
}

// ------------------------------------------------- whole-picture goldens

// The pictures of the examples (examples/README.md) as they stand in docs/,
// written as a user writes them (the snapshot's default form, display
// proportions): a regression check of the whole drawing, pixel by pixel. A
// picture that is missing or differs is written beside the golden as
// NAME.actual.png, to be looked at and, when it is right, put in the
// golden's place.
TEST(plot, example_pictures_match_their_goldens) {
    struct golden_case {
        const char* name;
        const char* graphics;
        std::vector<std::string> args;
    };
    const std::string examples = std::string(KURVO_SOURCE_DIR) + "/examples/";
    const golden_case cases[] = {
        {"damped",
         "",
         {examples + "damped.dat", "-g", "2", "-l",
          "\"Damped oscillation: exp(-t/4) cos(2 pi t / 2.5)\""}},
        {"porous_flow",
         "4",
         {examples + "porous_flow.dat", "-xl", "-yl", "-b", "-m", "-16", "21", "-l",
          "\"Flow against pressure\""}},
        {"planets",
         "",
         {examples + "planets.dat", "-xl", "0.1", "1000", "-yl", "0.1", "1000", "-m", "-5", "-l",
          "\"Orbital period (years) against distance from the Sun (AU)\""}},
        {"monthly_temperature",
         "4",
         {examples + "monthly_temperature.dat", "-a", "1", "1", "-x", "0", "12", "-y", "0", "25",
          "-m", "213", "-l", "\"Mean temperature, deg C\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = end_to_end::scratch_dir();
        end_to_end::run_options options;
        options.args = c.args;
        options.stdin_closed = true;
        options.env = {"KURVO_SNAPSHOT=" + dir + "/actual.png"};
        if (*c.graphics) options.env.push_back(std::string("GRAPHICS=") + c.graphics);
        const end_to_end::run_result r = end_to_end::run_kurvo(options);
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string golden = std::string(KURVO_SOURCE_DIR) + "/docs/" + c.name + ".png";
        const picture expected = support::read_png(golden);
        const picture actual = support::read_png(dir + "/actual.png");
        ASSERT_TRUE(actual.ok);
        if (!expected.ok || !(expected == actual)) {
            const std::string beside =
                std::string(KURVO_SOURCE_DIR) + "/docs/" + c.name + ".actual.png";
            end_to_end::write_file(beside, end_to_end::read_file(dir + "/actual.png"));
            ADD_FAILURE() << (expected.ok ? "differs from " : "no golden ") << golden
                          << "; the picture drawn is in " << beside;
        }
    }
}

}  // namespace
