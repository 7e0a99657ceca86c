// Axis scaling, tick label formats, the screen layout and the style numbers:
// the arithmetic of the plot, without drawing.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/axis_scaling.h"
#include "app/plot_data.h"
#include "app/program.h"
#include "app/tick_label_format.h"

namespace {

// Reference figures are written rounded: 12..87 gives a max of
// 100.00000000000001. Compare within a relative 1e-12.
void expect_close(double actual, double expected, const std::string& what) {
    double tolerance = 1e-12 * std::max(std::fabs(expected), 1e-300);
    EXPECT_NEAR(actual, expected, tolerance) << what;
}

// ------------------------------------------------------------ axis scaling

struct scale_case {
    double lo, hi;
    int ticks;
    double min, max;
    int n_major, n_minor;
};

constexpr scale_case linear_cases[] = {
    {0.0, 7.3, 6, 0.0, 8.0, 4, 8},             // step 2, two minor intervals each
    {-3.2, 41.0, 6, -10.0, 50.0, 6, 30},       // step 10, budget 5 gives five
    {12.0, 87.0, 6, 0.0, 100.0, 5, 10},        // step 20
    {0.0012, 0.0047, 6, 0.001, 0.005, 8, 40},  // step 0.0005, budget 3.75 gives five
    {0.0, 1.0, 2, 0.0, 1.0, 1, 10},            // fewer than 3 ticks ask for one interval
    {0.0, 1.0, 1, 0.0, 1.0, 1, 10},
    {0.0, 1.0, 0, 0.0, 1.0, 1, 10},
    {0.0, 1.0, -5, 0.0, 1.0, 1, 10},
    // A mantissa equal to a limit takes the larger step.
    {0.0, 1.414, 2, 0.0, 2.0, 1, 2},
    {0.0, 3.162, 2, 0.0, 5.0, 1, 5},
    {0.0, 7.071, 2, 0.0, 10.0, 1, 10},
};

TEST(scale_axis, linear_examples) {
    for (const auto& c : linear_cases) {
        std::string name = "linear " + std::to_string(c.lo) + " .. " + std::to_string(c.hi) +
                           " ticks " + std::to_string(c.ticks);
        app::axis s = app::scale_axis(c.lo, c.hi, c.ticks, 0);
        expect_close(s.min, c.min, name + " min");
        expect_close(s.max, c.max, name + " max");
        EXPECT_EQ(s.n_major, c.n_major) << name;
        EXPECT_EQ(s.n_minor, c.n_minor) << name;
    }
}

constexpr scale_case log_cases[] = {
    {0.477, 3.301, 6, 0.0, 4.0, 4, 36},    // data 3 to 2000
    {0.0005, 2.0009, 6, 0.0, 2.0, 2, 18},  // both within the 0.001 tolerance
    {-0.3, 12.2, 6, -1.0, 13.0, 14, 14},   // more than 10 decades: no subdivision
    {0.0, 10.0, 6, 0.0, 10.0, 10, 90},     // 10 decades still subdivided
    {2.5, 2.4, 6, 2.0, 3.0, 1, 9},         // reversed within one decade, as it comes
    // All data on one power of ten: the decade above it.
    {2.0, 2.0, 6, 2.0, 3.0, 1, 9},
    {-3.0, -3.0005, 6, -3.0, -2.0, 1, 9},
    // Reversed limits are taken in order.
    {3.5, 1.2, 6, 1.0, 4.0, 3, 27},
    {12.0, -1.0, 6, -1.0, 12.0, 13, 13},
};

TEST(scale_axis, log_examples_and_degenerate_log_axes) {
    for (const auto& c : log_cases) {
        std::string name = "log " + std::to_string(c.lo) + " .. " + std::to_string(c.hi);
        app::axis s = app::scale_axis(c.lo, c.hi, c.ticks, 1);
        EXPECT_EQ(s.min, c.min) << name;
        EXPECT_EQ(s.max, c.max) << name;
        EXPECT_EQ(s.n_major, c.n_major) << name;
        EXPECT_EQ(s.n_minor, c.n_minor) << name;
    }
}

TEST(scale_axis, the_tick_count_does_not_matter_on_a_log_axis) {
    for (int ticks : {0, 2, 6, 30000}) {
        app::axis s = app::scale_axis(0.477, 3.301, ticks, 1);
        EXPECT_EQ(s.n_major, 4) << ticks;
        EXPECT_EQ(s.n_minor, 36) << ticks;
    }
}

// What every axis must satisfy for the drawing to be defined: finite limits
// with a finite width, at least one major interval, a whole number of minor
// intervals per major one, and counts that fit a 16-bit int.
void expect_usable(const app::axis& s, int log, const std::string& name) {
    EXPECT_EQ(s.log, log ? 1 : 0) << name;
    EXPECT_TRUE(std::isfinite(s.min)) << name;
    EXPECT_TRUE(std::isfinite(s.max)) << name;
    EXPECT_TRUE(std::isfinite(s.max - s.min)) << name;
    EXPECT_LT(s.min, s.max) << name;
    EXPECT_GE(s.n_major, 1) << name;
    EXPECT_GE(s.n_minor, s.n_major) << name;
    if (s.n_major >= 1) {
        EXPECT_EQ(s.n_minor % s.n_major, 0) << name;
    }
    if (log) {
        EXPECT_EQ(s.min, std::floor(s.min)) << name;
        EXPECT_EQ(s.max, std::floor(s.max)) << name;
    }
}

// Limits with a name, and a tick or interval count.
struct named_range {
    const char* name;
    double lo, hi;
    int count;
};

const named_range extreme_linear_cases[] = {
    {"constant too large for adding 1.0", 1e20, 1e20, 6},
    {"negative constant too large for adding 1.0", -1e20, -1e20, 6},
    {"two neighbouring doubles at 1", 1.0, 1.0 + 0x1p-52, 6},
    {"two neighbouring doubles at 1e15", 1e15, std::nextafter(1e15, 2e15), 6},
    {"a width 1e-300 of its magnitude", 1e10, 1e10 * (1.0 + 1e-15), 6},
    {"a step that underflows", 0.0, 5e-324, 6},
    {"subnormal limits", 1e-320, 3e-320, 6},
    {"a range of 1e300 in steps of 1e299", 0.0, 1e300, 6},
    {"the largest limits taken", -1e307, 1e307, 6},
    {"a width that overflows a double", -1.7e308, 1.7e308, 6},
    {"the largest double", 0.0, 1.7976931348623157e308, 2},
    {"the lowest double, empty", -1.7976931348623157e308, -1.7976931348623157e308, 6},
    {"not a number", NAN, NAN, 6},
    {"infinite limits", -INFINITY, INFINITY, 6},
    {"the most ticks", 0.0, 1.0, INT_MAX},
    {"the fewest ticks", 0.0, 1.0, INT_MIN},
    {"many ticks on a narrow range", 1.0, 1.0 + 1e-14, 32767},
};

TEST(scale_axis, every_linear_input_gives_a_usable_axis) {
    for (const auto& c : extreme_linear_cases) {
        app::axis s = app::scale_axis(c.lo, c.hi, c.count, 0);
        expect_usable(s, 0, c.name);
        // Data within the bounds lie within the axis.
        if (app::limits_in_range(c.lo, c.hi, 0) && c.lo <= c.hi) {
            EXPECT_LE(s.min, c.lo) << c.name;
            EXPECT_GE(s.max, c.hi) << c.name;
        }
    }
}

void expect_same_axis(const app::axis& actual, const app::axis& expected, const std::string& name) {
    EXPECT_EQ(actual.min, expected.min) << name;
    EXPECT_EQ(actual.max, expected.max) << name;
    EXPECT_EQ(actual.n_major, expected.n_major) << name;
    EXPECT_EQ(actual.n_minor, expected.n_minor) << name;
}

// An empty or reversed range is scaled as [lo, lo + 1]. A range narrower
// than the doubles can step through at its magnitude (a unit range at 1e15,
// where adding 1.0 may even change nothing) is drawn as its single value lo,
// in [lo, lo + |lo|].
TEST(scale_axis, empty_and_unresolvable_ranges_are_scaled_as_a_single_value) {
    struct widening_case {
        const char* name;
        double lo, hi;        // given
        double as_lo, as_hi;  // scaled as
    };
    const widening_case cases[] = {
        {"empty", 5.0, 5.0, 5.0, 6.0},
        {"reversed", 5.0, 2.0, 5.0, 6.0},
        {"empty, negative", -3.0, -3.0, -3.0, -2.0},
        {"too large for adding 1.0", 1e20, 1e20, 1e20, 2e20},
        {"too large for adding 1.0, negative", -1e20, -1e20, -1e20, 0.0},
        {"reversed, too large for adding 1.0", 1e20, -1e20, 1e20, 2e20},
        {"neighbouring doubles at 1", 1.0, 1.0 + 0x1p-52, 1.0, 2.0},
        {"a width of 1e-15 at 1", 1.0, 1.0 + 1e-15, 1.0, 2.0},
        {"neighbouring doubles at 1e20", 1e20, std::nextafter(1e20, 1e21), 1e20, 2e20},
        {"a step that underflows", 0.0, 5e-324, 0.0, 1.0},
        {"a unit range at 3e14", 3e14, 3e14, 3e14, 6e14},
        {"neighbouring doubles at 1e15", 1e15, std::nextafter(1e15, 2e15), 1e15, 2e15},
    };
    for (const auto& c : cases) {
        app::axis as_given = app::scale_axis(c.lo, c.hi, 6, 0);
        expect_usable(as_given, 0, c.name);
        expect_same_axis(as_given, app::scale_axis(c.as_lo, c.as_hi, 6, 0), c.name);
    }
}

TEST(scale_axis, narrow_ranges_that_can_be_stepped_through_keep_their_axis) {
    // A spread in the twelfth digit is still drawn with its own ticks.
    app::axis s = app::scale_axis(1.0, 1.0 + 1e-12, 6, 0);
    expect_usable(s, 0, "1 .. 1 + 1e-12");
    EXPECT_LT(s.max - s.min, 1e-11);
    app::axis m = app::scale_axis(1000000.000001, 1000000.000005, 6, 0);
    EXPECT_LT(m.max - m.min, 1e-5);
    EXPECT_GE(m.n_major, 4);
}

const named_range extreme_log_cases[] = {
    {"one power of ten", 5.0, 5.0, 6},
    {"reversed", 300.0, -300.0, 6},
    {"the widest taken", -16000.0, 16000.0, 6},
    {"beyond the bound", -1e300, 1e300, 6},
    {"the largest doubles", -1.7976931348623157e308, 1.7976931348623157e308, 6},
    {"not a number", NAN, 1.0, 6},
    {"infinite", -INFINITY, INFINITY, 6},
};

TEST(scale_axis, every_log_input_gives_a_usable_axis) {
    for (const auto& c : extreme_log_cases) {
        app::axis s = app::scale_axis(c.lo, c.hi, c.count, 1);
        expect_usable(s, 1, c.name);
    }
    app::axis widest = app::scale_axis(-16000.0, 16000.0, 6, 1);
    EXPECT_EQ(widest.n_major, 32000);
    EXPECT_EQ(widest.n_minor, 32000);
}

// Random limits over the whole range of magnitudes, near-equal pairs among
// them, and random tick counts: every axis is usable and holds its data.
TEST(scale_axis, random_limits_give_usable_axes) {
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> exponent(-320.0, 307.0);
    std::uniform_int_distribution<int> ticks(-3, 40);
    std::uniform_int_distribution<int> kind(0, 3);
    for (int n = 0; n < 20000; ++n) {
        double lo = std::pow(10.0, exponent(random)) * (random() & 1 ? -1.0 : 1.0);
        double hi;
        switch (kind(random)) {
        case 0:
            hi = std::pow(10.0, exponent(random));
            break;
        case 1:
            hi = lo;
            break;
        case 2:
            hi = std::nextafter(lo, INFINITY);
            break;
        default:
            hi = lo + std::fabs(lo) * std::pow(10.0, -exponent(random) / 20.0);
            break;
        }
        int t = ticks(random);
        char name[120];
        std::snprintf(name, sizeof name, "%.17g .. %.17g ticks %d", lo, hi, t);
        app::axis s = app::scale_axis(lo, hi, t, 0);
        expect_usable(s, 0, name);
        if (lo <= hi && app::limits_in_range(lo, hi, 0)) {
            // Without a tolerance a limit can miss the axis by a rounding
            // (a quotient that underflows to 0); never by a visible amount.
            double slack = 1e-9 * (s.max - s.min);
            EXPECT_LE(s.min, lo + slack) << name;
            EXPECT_GE(s.max, hi - slack) << name;
        }
        app::axis l = app::scale_axis(lo / 1e290, hi / 1e290, t, 1);
        expect_usable(l, 1, std::string("log ") + name);
        if (testing::Test::HasFailure()) break;
    }
}

TEST(limits_in_range, bounds_of_each_kind_of_axis) {
    EXPECT_TRUE(app::limits_in_range(-1e307, 1e307, 0));
    EXPECT_FALSE(app::limits_in_range(0.0, 1.1e307, 0));
    EXPECT_FALSE(app::limits_in_range(-1.7e308, 0.0, 0));
    EXPECT_FALSE(app::limits_in_range(NAN, 0.0, 0));
    EXPECT_TRUE(app::limits_in_range(-16000.0, 16000.0, 1));
    EXPECT_FALSE(app::limits_in_range(0.0, 16001.0, 1));
    EXPECT_TRUE(app::limits_in_range(-323.3, 308.2, 1));  // every positive double
}

// ------------------------------------------------------- tick label formats

struct format_case {
    double lo, hi;
    int n;
    const char* format;
    double label_scale;
    std::vector<std::string> labels;
};

const format_case format_cases[] = {
    {0, 8, 4, "%0.0f", 1, {"0", "2", "4", "6", "8"}},
    {-10, 50, 6, "%0.0f", 1, {"-10", "0", "10", "20", "30", "40", "50"}},
    {0, 1000, 5, "%0.0f", 1, {"0", "200", "400", "600", "800", "1000"}},
    {0.01, 0.05, 4, "%2.2f", 1, {"0.01", "0.02", "0.03", "0.04", "0.05"}},
    {-0.2, 0.3, 5, "%1.1f", 1, {"-0.2", "-0.1", "0.0", "0.1", "0.2", "0.3"}},
    {0.001,
     0.005,
     8,
     "%1.1fe-3",
     1000,
     {"1.0e-3", "1.5e-3", "2.0e-3", "2.5e-3", "3.0e-3", "3.5e-3", "4.0e-3", "4.5e-3", "5.0e-3"}},
    {-1000,
     2500,
     7,
     "%1.1fe3",
     0.001,
     {"-1.0e3", "-0.5e3", "0.0e3", "0.5e3", "1.0e3", "1.5e3", "2.0e3", "2.5e3"}},
    {0, 2.5e7, 5, "%0.0fe6", 1e-6, {"0e6", "5e6", "10e6", "15e6", "20e6", "25e6"}},
    {0, 2e-8, 4, "%0.0fe-9", 1e9, {"0e-9", "5e-9", "10e-9", "15e-9", "20e-9"}},
    // The decimals follow the step, not the magnitude.
    {1000000,
     1000001,
     5,
     "%7.7fe6",
     1e-6,
     {"1.0000000e6", "1.0000002e6", "1.0000004e6", "1.0000006e6", "1.0000008e6", "1.0000010e6"}},
};

// The labels at the major ticks, by a plain reference: the value at tick i
// is lo + i * (hi - lo) / n.
std::vector<std::string> reference_labels(const char* format, double label_scale, double lo,
                                          double hi, int n) {
    std::vector<std::string> labels;
    for (int i = 0; i <= n; ++i) {
        char text[app::label_buffer_size];
        std::snprintf(text, sizeof text, format, (lo + i * (hi - lo) / n) * label_scale);
        app::drop_minus_zero(text);
        labels.push_back(text);
    }
    return labels;
}

TEST(tick_label_format, format_table) {
    for (const auto& c : format_cases) {
        std::string name = std::to_string(c.lo) + " .. " + std::to_string(c.hi);
        char format[app::label_buffer_size];
        double label_scale = app::tick_label_format(format, c.lo, c.hi, c.n);
        EXPECT_STREQ(format, c.format) << name;
        expect_close(label_scale, c.label_scale, name + " label_scale");
        EXPECT_EQ(reference_labels(format, label_scale, c.lo, c.hi, c.n), c.labels) << name;
    }
}

TEST(tick_label_format, magnitudes_of_exactly_0_01_and_1000_are_not_scaled) {
    char format[app::label_buffer_size];
    EXPECT_EQ(app::tick_label_format(format, 0.0, 0.01, 1), 1.0);
    EXPECT_EQ(app::tick_label_format(format, -1000.0, 0.0, 1), 1.0);
    EXPECT_NE(app::tick_label_format(format, 0.0, 1000.5, 1), 1.0);
}

// Formats that a step asks for however small it is, and limits that axis
// scaling never gives: the format stays valid and its labels fit the buffer
// unshortened.
TEST(tick_label_format, every_format_is_valid_and_its_labels_fit) {
    const named_range cases[] = {
        {"both limits 0", 0.0, 0.0, 1},
        {"equal limits", 1000.0, 1000.0, 3},
        {"a step of one unit in the last place at 1", 1.0, 1.0 + 2.3e-16, 5},
        {"subnormal limits", 0.0, 1e-320, 5},
        {"the smallest double", -5e-324, 5e-324, 2},
        {"the largest doubles", -1.7976931348623157e308, 1.7976931348623157e308, 7},
        {"reversed", 10.0, 0.0, 5},
        {"no intervals", 0.0, 10.0, 0},
        {"infinite", -INFINITY, INFINITY, 4},
        {"not a number", NAN, 1.0, 4},
    };
    for (const auto& c : cases) {
        char format[app::label_buffer_size];
        std::memset(format, 'x', sizeof format);
        double label_scale = app::tick_label_format(format, c.lo, c.hi, c.count);
        ASSERT_NE(std::memchr(format, 0, sizeof format), nullptr) << c.name;
        EXPECT_EQ(format[0], '%') << c.name;
        EXPECT_EQ(std::strchr(format + 1, '%'), nullptr) << c.name << ": " << format;
        int p = -1, width = -1;
        ASSERT_EQ(std::sscanf(format, "%%%d.%df", &width, &p), 2) << c.name << ": " << format;
        EXPECT_EQ(width, p) << c.name;
        EXPECT_LE(p, app::largest_label_decimals) << c.name;
        EXPECT_TRUE(std::isfinite(label_scale)) << c.name;
        for (double value : {c.lo, c.hi, -1000.0 / label_scale}) {
            char label[app::label_buffer_size];
            int length = std::snprintf(label, sizeof label, format, value * label_scale);
            if (std::isfinite(value * label_scale)) {
                EXPECT_LT(length, app::label_buffer_size) << c.name << ": " << format;
            }
        }
    }
}

TEST(tick_label_format, subnormal_magnitudes_keep_a_finite_scale) {
    char format[app::label_buffer_size];
    double label_scale = app::tick_label_format(format, 0.0, 1e-310, 5);
    EXPECT_TRUE(std::isfinite(label_scale));
    EXPECT_NE(std::strstr(format, "e-306"), nullptr) << format;
    char label[app::label_buffer_size];
    std::snprintf(label, sizeof label, format, 1e-310 * label_scale);
    EXPECT_STREQ(label, "0.00010e-306");
}

TEST(drop_minus_zero, only_labels_that_read_as_minus_zero_lose_their_sign) {
    struct minus_case {
        const char* label;
        const char* expected;
    };
    const minus_case cases[] = {
        {"-0", "0"},
        {"-0.0", "0.0"},
        {"-0.00", "0.00"},
        {"-0.0e3", "0.0e3"},
        {"-0e6", "0e6"},
        {"-0e-9", "0e-9"},
        {"-00.000e-3", "00.000e-3"},
        {"-0.5", "-0.5"},
        {"-10", "-10"},
        {"-0.01", "-0.01"},
        {"-1.0e3", "-1.0e3"},
        {"-0.0e3x", "0.0e3x"},
        {"-", "-"},
        {"-.", "-."},
        {"0", "0"},
        {"1e-0", "1e-0"},
        {"-inf", "-inf"},
        {"-nan", "-nan"},
        {"", ""},
    };
    for (const auto& c : cases) {
        char label[app::label_buffer_size];
        std::snprintf(label, sizeof label, "%s", c.label);
        app::drop_minus_zero(label);
        EXPECT_STREQ(label, c.expected) << c.label;
    }
}

// ----------------------------------------------------------------- layout

TEST(label_width_estimate, from_the_limits_data_input_left) {
    struct width_case {
        int16_t x_log;
        double x_min, x_max;
        int16_t expected;
    };
    const width_case cases[] = {
        {0, 0.0, 10.0, 4},    {0, -5.0, 5000.0, 7}, {0, 0.0, 0.005, 7}, {0, -1.0, -0.995, 8},
        {0, 0.0, 1000.0, 4},  {0, 0.0, 1000.5, 6},  {0, 0.0, 0.01, 4},  {0, -0.001, 0.0, 8},
        {1, -5.0, 5000.0, 3}, {1, 0.0, 0.001, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::label_width_estimate(c.x_log, c.x_min, c.x_max), c.expected)
            << c.x_log << " " << c.x_min << " .. " << c.x_max;
}

struct layout_case {
    const char* name;
    int16_t dev_width;  // 320 or 640
    double plot_width, plot_height, plot_x, plot_y;
    int16_t title_given, axis_numbers, x_log;
    double x_min, x_max;
    // expected viewport: x from, width, y from, height, in NDC
    double vx, vw, vy, vh;
    int16_t x_ticks, y_ticks;
};

const layout_case layout_cases[] = {
    {"defaults, 320 pixels", 320, 1, 1, 0, 0, 0, 1, 0, 0, 10, 0.225, 0.775, 0.03888, 0.60912, 6, 6},
    {"defaults, 640 pixels", 640, 1, 1, 0, 0, 0, 1, 0, 0, 10, 0.1125, 0.8875, 0.03888, 0.60912, 6,
     6},
    {"title and numbers", 320, 1, 1, 0, 0, 1, 1, 0, 0, 10, 0.225, 0.775, 0.03888, 0.88 * 0.648, 6,
     6},
    {"title without numbers", 320, 1, 1, 0, 0, 1, 0, 0, 0, 10, 0.0, 1.0, 0.0, 0.94 * 0.648, 6, 6},
    {"no numbers, no title: the fractions", 320, 0.5, 0.5, 0.1, 0.2, 0, 0, 0, 0, 10, 0.1, 0.5,
     0.2 * 0.648, 0.5 * 0.648, 5, 6},
    {"x -5 to 5000: four ticks", 320, 1, 1, 0, 0, 0, 1, 0, -5, 5000, 0.225, 0.775, 0.03888, 0.60912,
     4, 6},
    {"x 0 to 0.005: seven characters", 320, 1, 1, 0, 0, 0, 1, 0, 0, 0.005, 0.225, 0.775, 0.03888,
     0.60912, 4, 6},
    {"log x: three characters", 320, 1, 1, 0, 0, 0, 1, 1, -5, 5000, 0.225, 0.775, 0.03888, 0.60912,
     6, 6},
    {"-h 0.2: three lines", 320, 1, 0.2, 0, 0, 0, 1, 0, 0, 10, 0.225, 0.775, 0.03888, 0.14 * 0.648,
     6, 3},
    {"-w 0.2 with numbers: reversed", 320, 0.2, 1, 0, 0, 0, 1, 0, 0, 10, 0.225, -0.025, 0.03888,
     0.60912, 0, 6},
    {"-w 0.225 with numbers: no width", 320, 0.225, 1, 0, 0, 0, 1, 0, 0, 10, 0.225, 0.0, 0.03888,
     0.60912, 0, 6},
    {"-h 0.06 with numbers: no height", 320, 1, 0.06, 0, 0, 0, 1, 0, 0, 10, 0.225, 0.775, 0.03888,
     0.0, 6, 0},
    {"-w 0 -h 0 without numbers", 640, 0, 0, 0.5, 0.5, 0, 0, 0, 0, 10, 0.5, 0.0, 0.324, 0.0, 0, 0},
};

TEST(lay_out, viewport_and_tick_counts) {
    for (const auto& c : layout_cases) {
        app::plot_settings s;
        s.plot_width = c.plot_width;
        s.plot_height = c.plot_height;
        s.plot_x = c.plot_x;
        s.plot_y = c.plot_y;
        s.title_given = c.title_given;
        s.axis_numbers = c.axis_numbers;
        s.x_log = c.x_log;
        s.x_min = c.x_min;
        s.x_max = c.x_max;
        driver::device_record d;
        d.dev_width = c.dev_width;
        app::lay_out(s, d);
        EXPECT_NEAR(s.plot_x, c.vx, 1e-12) << c.name;
        EXPECT_NEAR(s.plot_width, c.vw, 1e-12) << c.name;
        EXPECT_NEAR(s.plot_y, c.vy, 1e-12) << c.name;
        EXPECT_NEAR(s.plot_height, c.vh, 1e-12) << c.name;
        EXPECT_EQ(s.x_ticks, c.x_ticks) << c.name;
        EXPECT_EQ(s.y_ticks, c.y_ticks) << c.name;
    }
}

TEST(complete_empty_limits, no_points_give_0_and_1_where_the_data_would_have_given_them) {
    struct empty_case {
        int16_t last_point, limit_count;
        double given_min, given_max;
        double min, max;
    };
    const empty_case cases[] = {
        // Arbitrary values where no limit was given: replaced all the same.
        {-1, 0, 1e50, -1e50, 0.0, 1.0},
        {-1, 1, 3.0, -1e50, 3.0, 1.0},
        // What data input leaves without points: the extremes' start values.
        {-1, 0, HUGE_VAL, -HUGE_VAL, 0.0, 1.0},
        {-1, 1, 3.0, -HUGE_VAL, 3.0, 1.0},
        {-1, 2, -5.0, 5.0, -5.0, 5.0},
        {-1, 3, -5.0, 5.0, -5.0, 5.0},
        {0, 0, 2.0, 2.0, 2.0, 2.0},  // one point: its limits stay
    };
    for (const auto& c : cases) {
        app::plot_settings s;
        s.last_point = c.last_point;
        s.x_limit_count = c.limit_count;
        s.y_limit_count = c.limit_count;
        s.x_min = s.y_min = c.given_min;
        s.x_max = s.y_max = c.given_max;
        app::complete_empty_limits(s);
        EXPECT_EQ(s.x_min, c.min) << c.limit_count;
        EXPECT_EQ(s.x_max, c.max) << c.limit_count;
        EXPECT_EQ(s.y_min, c.min) << c.limit_count;
        EXPECT_EQ(s.y_max, c.max) << c.limit_count;
    }
}

// ---------------------------------------------------------- style numbers

TEST(decode_style, examples_with_four_colours) {
    struct style_case {
        int16_t n;
        app::curve_look look;  // marker_mode, line_style, color, line_width, marker_type
    };
    const style_case cases[] = {
        {1, {0, 0, 3, 0, 0}},     // the default: solid, width 0 (the setter makes it 1)
        {213, {0, 2, 2, 2, 0}},   // width 2, colour 3 - 1, dash style 2
        {31, {0, 0, 0, 0, 0}},    // width 0, colour 3 - 3, solid (S = 1)
        {10, {0, 0, 2, 0, 0}},    // S = 0 is solid too
        {349, {0, 8, -1, 3, 0}},  // colour 3 - 4 (masked to 3), style 8 (limited to 6)
        {0, {1, 0, 3, 0, 6}},     // markers of type 6 in colour 3
        {-4, {1, 0, 3, 0, 4}},
        {-25, {1, 0, 1, 0, 5}},  // colour 3 - 2
        {-10, {1, 0, 2, 0, 0}},  // type 0 (limited to 1), colour 3 - 1
        {-32768, {1, 0, 3 - 3276, 0, 8}},
        {32767, {0, 6, 3 - 6, 327, 0}},
    };
    for (const auto& c : cases) {
        app::curve_look look = app::decode_style(c.n, 3);
        EXPECT_EQ(look.marker_mode, c.look.marker_mode) << c.n;
        EXPECT_EQ(look.color, c.look.color) << c.n;
        if (c.look.marker_mode) {
            EXPECT_EQ(look.marker_type, c.look.marker_type) << c.n;
        } else {
            EXPECT_EQ(look.line_style, c.look.line_style) << c.n;
            EXPECT_EQ(look.line_width, c.look.line_width) << c.n;
        }
    }
}

}  // namespace
