// The whole run in process (the program driver from the banner to the key
// wait, on clean layers), its data input alone, the number scanner, and
// the snapshot encoder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/data_input.h"
#include "app/number.h"
#include "app/plot_settings.h"
#include "app/program.h"
#include "bench/bench_support.h"
#include "platform/pc.h"
#include "platform/view.h"
#include "tests/support/temporary_folder.h"

namespace bench {

std::string temporary_file(const std::string& name, const std::string& contents) {
    // One folder for the run's files, removed when the run ends.
    static const struct folder {
        std::string path = support::make_temporary_folder("kurvo-bench");
        ~folder() { support::remove_folder(path); }
    } files;
    const std::string path = files.path + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    std::fwrite(contents.data(), 1, contents.size(), f);
    std::fclose(f);
    return path;
}

}  // namespace bench

namespace {

// The data file of `points` damped-sine points, written once per size.
const std::string& data_file(int points) {
    static std::vector<std::pair<int, std::string>> files;
    for (const auto& [n, path] : files)
        if (n == points) return path;
    files.emplace_back(points, bench::temporary_file("sine" + std::to_string(points) + ".txt",
                                                     bench::damped_sine_file(points)));
    return files.back().second;
}

// One run of `kurvo FILE -l "Damped sine"` in process, as the real program
// does it, headless (the key wait returns at once) and with no snapshot.
int run_once(const std::string& path) {
    std::string words[] = {"kurvo", path, "-l", "\"Damped sine\""};
    char* argv[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data(), nullptr};
    support::reset_program();
    int status = -1;
    try {
        app::program(4, argv);
    } catch (const platform::program_exit& end) {
        status = end.status;
    }
    return status;
}

// Argument: the number of points in the file (reading stops at 1000).
void BM_whole_plot(benchmark::State& st) {
    const std::string& path = data_file(static_cast<int>(st.range(0)));
    if (run_once(path) != 0) {
        st.SkipWithError("the plot did not end with status 0");
        return;
    }
    for (auto _ : st) benchmark::DoNotOptimize(run_once(path));
}
BENCHMARK(BM_whole_plot)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Data input alone: the command line, 1000 lines read, scanned and stored.
void BM_read_data(benchmark::State& st) {
    const std::string& path = data_file(1000);
    std::string words[] = {"kurvo", path};
    char* argv[] = {words[0].data(), words[1].data(), nullptr};
    for (auto _ : st) {
        support::reset_program();
        app::read_data(2, argv);
        benchmark::DoNotOptimize(app::settings.last_point);
    }
    st.SetItemsProcessed(st.iterations() * 1000);
}
BENCHMARK(BM_read_data)->Unit(benchmark::kMicrosecond);

// The number scanner on the kinds of numbers data files hold.
void BM_scan_number(benchmark::State& st) {
    static const char* const numbers[] = {"0.0200",      "-0.039909", "17",
                                          "1.5e-3",      "-2.25E+10", "3.14159265358979",
                                          "0.000001234", "123456.789"};
    for (auto _ : st) {
        for (const char* text : numbers) benchmark::DoNotOptimize(app::scan_number(text));
    }
    st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(std::size(numbers)));
}
BENCHMARK(BM_scan_number);

// The frame buffer of the finished plot in a video mode, as the key wait
// finds it: a view attached for the run copies it there.
std::vector<uint8_t> finished_screen(int16_t mode) {
    static std::vector<uint8_t> copy;
    static constexpr platform::view catcher{
        "bench", [](int16_t) { return true; },
        [](const platform::screen_image&) {
            copy.assign(platform::frame_buffer(),
                        platform::frame_buffer() + platform::frame_buffer_size);
            return -1;
        },
        [] {}};
    const std::string& path = data_file(1000);
    std::string words[] = {"kurvo", path, "-l", "\"Damped sine\""};
    char* argv[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data(), nullptr};
    support::reset_program();
    const std::string entries[] = {"GRAPHICS=" + std::to_string(mode)};
    platform::testing::set_environment(entries);
    platform::attach_view(&catcher);
    try {
        app::program(4, argv);
    } catch (const platform::program_exit&) {}
    platform::attach_view(nullptr);
    return copy;
}

// The snapshot of the finished plot in its default form (640x400, the
// screen's colours): rows widened where the mode needs it, PNG encoded and
// the file written (in the temporary folder). Argument: the video mode.
void BM_snapshot(benchmark::State& st) {
    const auto mode = static_cast<int16_t>(st.range(0));
    const std::vector<uint8_t> screen = finished_screen(mode);
    if (screen.size() != platform::frame_buffer_size) {
        st.SkipWithError("the plot never reached its key wait");
        return;
    }
    support::reset_program();
    platform::set_video_mode(mode);
    std::copy(screen.begin(), screen.end(), platform::frame_buffer());
    const std::string path = bench::temporary_file("snapshot.png", "");
    for (auto _ : st) platform::testing::write_snapshot(path);
    support::reset_program();
}
BENCHMARK(BM_snapshot)->Arg(4)->Arg(6)->Unit(benchmark::kMicrosecond);

}  // namespace
