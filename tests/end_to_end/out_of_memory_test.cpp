// Out of memory, wherever the run gets to: under an address-space limit
// raised a little at a time from below what the program needs to start to
// what it needs to finish, every run that started either finishes and writes
// its files, or says "kurvo: out of memory" and ends with status 1, the files
// it was to write as they were (one replaced whole, one written in place)
// and nothing left beside them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "tests/end_to_end/run_kurvo.h"
#include "tests/support/folder_names.h"

namespace {

using end_to_end::read_file;
using end_to_end::run_kurvo;
using end_to_end::run_options;
using end_to_end::run_result;
using end_to_end::scratch_dir;
using end_to_end::write_file;
using support::names_in;

// 1000 labelled points, of which 200 labels are read, and a long default
// label: memory for the data, the labels, the transcript and the picture.
std::string labelled_points() {
    std::string data;
    for (int i = 0; i < 1000; ++i)
        data +=
            std::to_string(i) + " " + std::to_string(i * i) + " \"p" + std::to_string(i) + "\"\n";
    return data;
}

TEST(out_of_memory, every_run_finishes_or_says_so_and_keeps_the_old_files) {
    if (end_to_end::address_sanitized)
        GTEST_SKIP() << "a sanitizer build cannot run under an address-space limit";
    SKIP_FOR_WINDOWS_PROGRAM("no address-space limit there: wine maps its own");
    const std::string dir = scratch_dir();
    write_file(dir + "/data.txt", labelled_points());
    const std::string old_snapshot = "the old picture\n";
    const std::string old_transcript = "the old transcript\n";
    run_options options;
    options.args = {dir + "/data.txt", "-c", std::string(3000, 'L')};
    options.env = {"KURVO_NOTES=off", "KURVO_SNAPSHOT=" + dir + "/p.png",
                   "KURVO_TRANSCRIPT=" + dir + "/t.txt"};
    // Everything the folder holds, by name, in order.
    const std::vector<std::string> names = {"data.txt", "p.png", "t.txt", "t2.txt"};
    // Too little for the system to load the program: it never ran.
    auto never_ran = [](const run_result& r) { return r.status == 127 && r.out.empty(); };
    // The least address space, to a step, in which the program starts.
    constexpr std::size_t step = 16 << 10;
    std::size_t low = 0, high = std::size_t{256} << 20;
    while (high - low > step) {
        options.address_space_limit = (low + high) / 2;
        (never_ran(run_kurvo(options)) ? low : high) = options.address_space_limit;
    }
    int out_of_memory = 0, finished = 0;
    for (std::size_t limit = low; finished < 4 && limit < (std::size_t{256} << 20); limit += step) {
        write_file(dir + "/p.png", old_snapshot);
        ::unlink((dir + "/t2.txt").c_str());
        write_file(dir + "/t.txt", old_transcript);
        ASSERT_EQ(::link((dir + "/t.txt").c_str(), (dir + "/t2.txt").c_str()), 0);
        options.address_space_limit = limit;
        const run_result r = run_kurvo(options);
        if (never_ran(r)) continue;
        SCOPED_TRACE("address space of " + std::to_string(limit >> 10) + " KiB");
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(names_in(dir), names) << "a file was left beside the outputs, or one went";
        if (r.status == 0) {
            ++finished;
            EXPECT_EQ(read_file(dir + "/p.png").rfind("\x89PNG", 0), 0u);
            EXPECT_EQ(read_file(dir + "/t.txt").rfind(end_to_end::banner, 0), 0u);
            continue;
        }
        finished = 0;
        ++out_of_memory;
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "kurvo: out of memory\n");
        EXPECT_EQ(read_file(dir + "/p.png"), old_snapshot);
        EXPECT_EQ(read_file(dir + "/t.txt"), old_transcript);
    }
    EXPECT_EQ(finished, 4) << "no address space let the program finish";
    EXPECT_GT(out_of_memory, 0) << "no address space ran out while the program ran";
}

}  // namespace
