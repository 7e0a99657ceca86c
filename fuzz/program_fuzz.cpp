// Fuzz target: the whole program, in process, on a fuzzed command line and a
// fuzzed data file, up to the finished frame buffer.
//
// Input layout: the first line is the command line, the rest the data.
//   byte 0      '4' or '5': GRAPHICS is set to it; anything else: unset
//               (the 640-pixel mode)
//   byte 1      'f' or 'F': the data are a named file, whose name comes
//               first on the command line; anything else: the data are the
//               standard input and the words are the whole command line.
//               A capital letter ('F', 'S', ...) sets the console's charset
//               to utf-8, so that the graphics screen's teletype decodes
//               UTF-8; anything else leaves it cp437
//   then        the argument words, split at blanks and tabs, up to the
//               first line feed
//   the rest    the data, byte for byte
// Key waits find no keys, and the one view that shows the finished screen
// answers at once, so every run goes straight through. Each run must end
// through the program's exit with status 0 or 1; a crash, hang, leak or
// undefined behaviour is a finding. The display list is kept, and at every
// key wait in graphics mode it must replay to video memory byte for byte,
// and be written as SVG and PDF.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "platform/display_list.h"
#include "platform/pc.h"
#include "platform/vector_picture.h"
#include "platform/view.h"
#include "tests/support/display_replay.h"
#include "tests/support/reset_program.h"

namespace {

// A memory-backed file that stands for the named data file; it is rewritten
// for every run and opened by its /proc path like any other file.
int data_fd = -1;
std::string data_path;

void write_data_file(const uint8_t* data, size_t size) {
    if (data_fd < 0) {
        data_fd = memfd_create("kurvo-fuzz-data", 0);
        if (data_fd < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        data_path = "/proc/self/fd/" + std::to_string(data_fd);
    }
    if (ftruncate(data_fd, 0) != 0) std::abort();
    size_t done = 0;
    while (done < size) {
        ssize_t n = pwrite(data_fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) std::abort();
        done += static_cast<size_t>(n);
    }
}

std::vector<std::string> split_words(const uint8_t* data, size_t size) {
    std::vector<std::string> words;
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == ' ' || c == '\t') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else if (c != '\0') {
            word.push_back(c);
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// A view that nobody watches: it takes the finished screen at the key wait,
// as a window would, and answers with no key.
int lit_pixels = -1;

bool open_view(int16_t) { return true; }

int await_key(const platform::screen_image& screen) {
    if (screen.index.size() != static_cast<size_t>(screen.width) * screen.height) std::abort();
    const platform::display_list& list = platform::testing::current_display_list();
    const std::string difference = support::replay_difference(list, platform::frame_buffer());
    if (!difference.empty()) {
        std::fprintf(stderr, "the display list does not replay to video memory: %s\n",
                     difference.c_str());
        std::abort();
    }
    std::string file;
    for (const platform::picture_format format :
         {platform::picture_format::svg, platform::picture_format::pdf})
        if (!platform::encode_vector_picture(list, platform::video_mode(), {}, format, file))
            std::abort();
    lit_pixels = 0;
    for (uint8_t i : screen.index) {
        if (i >= screen.colors) std::abort();
        lit_pixels += i != 0;
    }
    return -1;
}

void close_view() {}

constexpr platform::view watching_view{"fuzz", open_view, await_key, close_view};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t line_end = 0;
    while (line_end < size && data[line_end] != '\n') ++line_end;
    const uint8_t* body = line_end < size ? data + line_end + 1 : data + size;
    const size_t body_size = static_cast<size_t>(data + size - body);

    const char graphics = size > 0 ? static_cast<char>(data[0]) : ' ';
    const char source = size > 1 ? static_cast<char>(data[1]) : ' ';
    const bool named_file = source == 'f' || source == 'F';
    const bool utf8 = source >= 'A' && source <= 'Z';
    std::vector<std::string> words =
        split_words(data + (size > 2 ? 2 : size), line_end > 2 ? line_end - 2 : 0);

    support::reset_program();
    platform::testing::keep_display_list(true);
    if (utf8) platform::testing::set_charset(platform::charset::utf8);
    platform::attach_view(&watching_view);
    lit_pixels = -1;
    if (graphics == '4' || graphics == '5') {
        const std::vector<std::string> env{std::string("GRAPHICS=") + graphics};
        platform::testing::set_environment(env);
    }
    if (named_file) {
        write_data_file(body, body_size);
        words.insert(words.begin(), data_path);
    } else {
        platform::testing::set_standard_input(
            std::string_view(reinterpret_cast<const char*>(body), body_size));
        // A first word that names a file stays away from the machine's own
        // files: only names in the working directory (or none) are opened.
        if (!words.empty() && words[0][0] != '-' && words[0].find('/') != std::string::npos)
            words[0] = "no-such-kurvo-file/" + words[0];
    }

    std::vector<std::string> args{"kurvo"};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int status = 0;
    try {
        app::program(static_cast<int>(args.size()), argv.data());
    } catch (const platform::program_exit& e) {
        status = e.status;
    }
    if (status != 0 && status != 1) {
        std::fprintf(stderr, "exit status %d\n", status);
        std::abort();
    }
    const std::string console = platform::testing::take_console_output();
    // For replaying a finding: the run's console text and what it drew.
    if (std::getenv("KURVO_FUZZ_SHOW") != nullptr)
        std::fprintf(stderr, "status %d, %d pixels lit at the key wait, console:\n%s\n", status,
                     lit_pixels, console.c_str());
    support::reset_program();
    return 0;
}
