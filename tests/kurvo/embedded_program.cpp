// A program of its own that runs on the emulated PC through the embedding
// frame, for the frame's tests: the first argument says what it draws, the
// second the graphics mode the frame starts (from_setting, 4, 5 or 6).
// After the run it prints the mode and the screen width the drawing saw.
#include <cstdio>
#include <cstring>

#include "kurvo/embed.h"
#include "platform/pc.h"

namespace {

int16_t seen_mode = -1;
int16_t seen_width = -1;

// World units are device pixels with y up from row 199: window 0..639 by
// 0..199 on the whole of NDC space, which has the screen's proportions.
void pixel_units() {
    const driver::device_record& d = driver::device;
    package::set_ndc_space_2(d.dev_ndc_width, d.dev_ndc_height);
    package::set_viewport_3(0.0, d.dev_ndc_width, 0.0, d.dev_ndc_height, 0.0, 1.0);
    package::set_window(0.0, d.dev_width - 1, 0.0, d.dev_height - 1);
    package::make_view_transformation();
}

// Device row 50, columns 10 to 100.
void row_50_line() {
    package::move_abs_3(10.0, 149.0, 0.0);
    package::line_abs_3(100.0, 149.0, 0.0);
}

void draw(int argc, char** argv) {
    seen_mode = platform::video_mode();
    seen_width = driver::device.dev_width;
    const char* what = argc > 1 ? argv[1] : "";
    if (std::strcmp(what, "line") == 0 || std::strcmp(what, "exit") == 0) {
        pixel_units();
        row_50_line();
        if (std::strcmp(what, "exit") == 0) kurvo::exit_program(3);
    } else if (std::strcmp(what, "reports") == 0) {
        // A normal of no length is reported at every transformation; a
        // label of the same words as a report is the user's text.
        package::set_view_plane_normal(0.0, 0.0, 0.0);
        package::make_view_transformation();
        package::make_view_transformation();
        package::move_abs_3(0.5, 0.5, 0.0);
        package::text("invalid viewport");
    } else if (std::strcmp(what, "ended") == 0) {
        // Back in text mode before the frame would wait.
        pixel_units();
        row_50_line();
        package::end_graphics();
    } else if (std::strcmp(what, "key") == 0) {
        std::printf("key %d\n", kurvo::wait_for_key());
    }
}

kurvo::graphics_mode start_mode(const char* word) {
    if (word == nullptr) return kurvo::graphics_mode::from_setting;
    if (std::strcmp(word, "4") == 0) return kurvo::graphics_mode::mode_4;
    if (std::strcmp(word, "5") == 0) return kurvo::graphics_mode::mode_5;
    if (std::strcmp(word, "6") == 0) return kurvo::graphics_mode::mode_6;
    return kurvo::graphics_mode::from_setting;
}

}  // namespace

int main(int argc, char** argv) {
    const int status = kurvo::run(argc, argv, draw, start_mode(argc > 2 ? argv[2] : nullptr));
    std::printf("mode %d width %d\n", seen_mode, seen_width);
    return status;
}
