// The plot application: command line, data input, axis scaling, tick label
// formats, axes, data plotting and the program driver.
//
// plot_settings is the application's single record of settings and data.
// Each part of the application has its header beside its source:
// command_line.h, data_input.h, number.h, axis_scaling.h (with the two axis
// records), tick_label_format.h, axes.h, plot_data.h and program.h; notes.h
// holds the notes for the user on standard error, which data input and the
// command line call in for and the program driver writes after the picture;
// text_scan.h the character tests and skips they share.
// The application calls the graphics package (package.h), reads a few
// fields of the device record and calls the driver's set_color,
// set_text_cursor and text_mode (device.h); console, files, keys and exit
// come from the platform (pc.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {
struct stream;
}

namespace app {

constexpr int max_points = 1000;
constexpr int max_labels = 200;
constexpr int max_curve_styles = 200;
constexpr int title_buffer_size = 80;

struct plot_settings {
    double plot_height = 1.0;
    double plot_width = 1.0;
    double plot_x = 0.0;
    double plot_y = 0.0;
    double abscissa_start = 0.0;
    double abscissa_step = 1.0;
    int16_t title_given = 0;
    int16_t axis_numbers = 1;
    int16_t grid_style = 1;
    int16_t break_after_label = 0;
    int16_t default_label_given = 0;
    int16_t transpose = 0;
    int16_t x_log = 0;
    int16_t y_log = 0;
    int16_t from_stdin = 0;
    int16_t x_limit_count = 0;
    int16_t y_limit_count = 0;
    int16_t auto_abscissa = 0;
    int16_t abscissa_count = 0;
    int16_t last_point = 0;
    int16_t x_ticks = 6;
    int16_t y_ticks = 6;
    int16_t label_count = 0;
    const char* default_label = "";
    const char* title = "";
    double x_min = 0.0;
    double x_max = 0.0;
    double y_min = 0.0;
    double y_max = 0.0;
    int16_t curve_styles[max_curve_styles];
    double* x_values = nullptr;  // max_points, from the heap
    double* y_values = nullptr;
    int16_t label_point[max_labels] = {-1};
    const char* label_text[max_labels] = {};
    platform::stream* input = nullptr;

    plot_settings();
};

// The one settings record.
extern plot_settings settings;

// Puts every record of the application back to its program-start values
// (the settings, the two axis records, the notes record, the heap blocks and
// their limit) and frees what the run took from the heap.
namespace testing {
void reset();
}  // namespace testing

// Heap blocks held by the record: the point arrays, the label copies and the
// quoted title's buffer. Taken once and never freed during a run; nullptr
// when the heap has no block to give.
void* take_heap(std::size_t bytes);
// The quoted title's buffer of title_buffer_size bytes, taken on first use.
char* title_buffer();

namespace testing {

// Only this many more heap blocks can be had (a negative count: no limit,
// the state after testing::reset).
void set_heap_blocks(int count);

}  // namespace testing

}  // namespace app
