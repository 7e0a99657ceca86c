// The embedding frame: the run of a user's drawing on the emulated PC, and
// the notes on the package's reports that only the picture would show.
#include "kurvo/embed.h"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "driver/device.h"
#include "host/messages.h"
#include "package/messages.h"
#include "package/package.h"
#include "platform/pc.h"
#include "views/views.h"

namespace kurvo {

namespace {

// The frame's own texts: the note on a report, and how often it came.
constexpr const char* report_note = "the package reported on the graphics screen: ";
constexpr const char* report_repeated = " (%d times)";

constexpr std::size_t report_count = std::size(package::message::reports);

constexpr std::size_t longest_report() {
    std::size_t longest = 0;
    for (const char* report : package::message::reports) {
        const std::size_t length = std::string_view(report).size();
        if (length > longest) longest = length;
    }
    return longest;
}

// What run was given, and what the console has written on the graphics
// screen that the notes need: its last bytes, as many as the longest report
// has, and how often each report has ended there, in the order they were
// first seen. Text the package writes through the device's dev_puts entry
// (package::text) is the user's own, never a report.
struct frame_record {
    draw_function draw = nullptr;
    graphics_mode start = graphics_mode::from_setting;
    void (*device_puts)(const char* text) = nullptr;
    bool users_text = false;
    std::string recent;
    std::array<int, report_count> times_seen{};
    std::vector<std::size_t> seen_order;
};

frame_record frame;

// The device's dev_puts entry while the frame runs: the driver's own,
// marked as the user's text.
void users_puts(const char* text) {
    frame.users_text = true;
    frame.device_puts(text);
    frame.users_text = false;
}

// The console listener. A report has been written when the bytes written
// so far on the graphics screen end with it; in text mode the console's
// bytes reach the standard output, where the user sees them.
void hear(char c) {
    if (!platform::graphics_mode()) return;
    if (frame.users_text) {
        frame.recent.clear();
        return;
    }
    frame.recent += c;
    if (frame.recent.size() > longest_report()) frame.recent.erase(0, 1);
    for (std::size_t i = 0; i < report_count; ++i) {
        if (!frame.recent.ends_with(package::message::reports[i])) continue;
        if (frame.times_seen[i]++ == 0) frame.seen_order.push_back(i);
    }
}

// A report as a note shows it: without its line end and trailing blanks.
std::string_view report_words(const char* report) {
    std::string_view words(report);
    while (!words.empty() && (words.back() == '\n' || words.back() == ' ')) words.remove_suffix(1);
    return words;
}

void note_reports() {
    for (std::size_t i : frame.seen_order) {
        std::string text = report_note;
        text += report_words(package::message::reports[i]);
        if (frame.times_seen[i] > 1) text += host::formatted(report_repeated, frame.times_seen[i]);
        host::write_note(text);
    }
}

// The picture goes (the snapshot is saved as the screen returns to text
// mode), then the notes on it.
void finish_picture() {
    if (platform::graphics_mode()) driver::text_mode();
    note_reports();
}

void start_graphics(graphics_mode mode) {
    if (mode != graphics_mode::from_setting)
        platform::set_environment_entry("GRAPHICS", std::to_string(static_cast<int>(mode)));
    package::initialize_package(0, 0, 2);
    package::init_view_surface(1);
}

// While the frame runs, the device's dev_puts entry marks what it writes
// as the user's text; the driver's own entry is put back on every way out.
struct users_text_marked {
    users_text_marked() {
        frame.device_puts = driver::device.dev_puts;
        driver::device.dev_puts = users_puts;
    }
    ~users_text_marked() { driver::device.dev_puts = frame.device_puts; }
    users_text_marked(const users_text_marked&) = delete;
    users_text_marked& operator=(const users_text_marked&) = delete;
};

// The program the PC runs.
void framed_drawing(int argc, char** argv) {
    platform::listen_to_console(hear);
    const users_text_marked marked;
    try {
        start_graphics(frame.start);
        if (frame.draw != nullptr) frame.draw(argc, argv);
        if (platform::graphics_mode()) wait_for_key();
    } catch (const platform::program_exit&) {
        finish_picture();
        throw;
    }
    finish_picture();
}

}  // namespace

int run(int argc, char** argv, draw_function draw, graphics_mode start) {
    frame = frame_record{};
    frame.draw = draw;
    frame.start = start;
    const platform::view* shown_on = views::view_from_setting(std::getenv("KURVO_DISPLAY"));
    return platform::run_program(argc, argv, framed_drawing, shown_on);
}

int wait_for_key() {
    driver::set_text_cursor(0, 0);
    return platform::read_key_with_echo();
}

void exit_program(int status) { platform::exit_program(status); }

}  // namespace kurvo
