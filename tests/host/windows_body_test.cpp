// What the Windows body does in its own way: the words for the errno values
// its error mapping gives, files told apart by volume and file index (so a
// second name of the data file is refused), outputs put in place by a new
// file replacing the old one with the old one's attributes, UTF-8 names, a
// pipe whose reader went away, and NUL, which is no terminal.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/files.h"
#include "host/messages.h"
#include "host/outputs.h"
#include "host/process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/folder_names.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using support::names_in;

std::wstring wide(const std::string& utf8) {
    const int n =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// One run of the host with the snapshot asked for at path and content
// handed over whole; the run's status and what it said.
struct run_result {
    int status = 0;
    std::string err;
};

run_result write_snapshot(const std::string& path, const std::string& content,
                          const char* input = nullptr) {
    host::testing::reset();
    host::set_output_path(host::output::snapshot, path);
    ::testing::internal::CaptureStderr();
    host::start_outputs();
    host::file data;
    if (input != nullptr) {
        int error = 0;
        data = host::open_for_reading(input, error);
        EXPECT_TRUE(data.is_open()) << input;
        host::check_input_file(data, input);
    }
    host::write_whole_output(host::output::snapshot,
                             {reinterpret_cast<const uint8_t*>(content.data()), content.size()});
    run_result r;
    r.status = host::finish_process(0);
    host::close(data);
    r.err = ::testing::internal::GetCapturedStderr();
    host::testing::reset();
    return r;
}

TEST(windows_errors, the_mapped_errors_read_as_on_linux) {
    struct reason_case {
        int error;
        const char* text;
    };
    constexpr reason_case cases[] = {
        {ENOENT, "No such file or directory"},
        {EACCES, "Permission denied"},
        {EISDIR, "Is a directory"},
        {ENOSPC, "No space left on device"},
        {EPIPE, "Broken pipe"},
        {ENAMETOOLONG, "File name too long"},
        {EROFS, "Read-only file system"},
        {EIO, "Input/output error"},
    };
    for (const reason_case& c : cases) EXPECT_STREQ(host::error_text(c.error), c.text) << c.error;
}

TEST(windows_files, a_missing_file_and_a_folder_give_the_errors_of_linux) {
    const std::string folder = support::scratch_folder();
    int error = 0;
    EXPECT_FALSE(host::open_for_reading((folder + "/missing.dat").c_str(), error).is_open());
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(host::open_for_reading(folder.c_str(), error).is_open());
    EXPECT_EQ(error, EISDIR);
    EXPECT_FALSE(host::open_for_reading((folder + "/no/such/folder.dat").c_str(), error).is_open());
    EXPECT_EQ(error, ENOENT);
}

// _isatty calls NUL a terminal; the console test does not.
TEST(windows_files, the_null_device_is_no_terminal) {
    int error = 0;
    host::file null = host::open_for_reading("NUL", error);
    ASSERT_TRUE(null.is_open());
    EXPECT_FALSE(host::is_terminal(null));
    host::close(null);
}

TEST(windows_files, a_pipe_whose_reader_went_away_is_a_broken_pipe) {
    HANDLE read_end = nullptr, write_end = nullptr;
    ASSERT_TRUE(::CreatePipe(&read_end, &write_end, nullptr, 0));
    ::CloseHandle(read_end);
    host::file f{reinterpret_cast<intptr_t>(write_end)};
    EXPECT_EQ(host::write_all(f, "lost"), EPIPE);
    host::close(f);
}

TEST(windows_outputs, a_new_file_appears_whole_with_nothing_beside_it) {
    const std::string folder = support::scratch_folder();
    const run_result r = write_snapshot(folder + "/plot.png", "picture\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(support::read_file(fs::path(folder) / "plot.png"), "picture\n")
        << "no LF became CR LF";
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"plot.png"});
}

// The old file's attributes stay, as ReplaceFileW keeps them, and so does
// no new file beside it.
TEST(windows_outputs, an_existing_file_is_replaced_keeping_its_attributes) {
    const std::string folder = support::scratch_folder();
    const fs::path path = fs::path(folder) / "plot.png";
    support::write_file(path, "an older and longer picture");
    const bool kept_hidden = ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN) &&
                             ::GetFileAttributesW(path.c_str()) == FILE_ATTRIBUTE_HIDDEN;
    const run_result r = write_snapshot(path.string(), "new");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(support::read_file(path), "new");
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"plot.png"});
    if (kept_hidden) {
        EXPECT_NE(::GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    }
}

// A second name of the data file is the same file: refused, untouched.
TEST(windows_outputs, a_hard_link_to_the_data_file_is_refused) {
    const std::string folder = support::scratch_folder();
    const fs::path data = fs::path(folder) / "data.txt";
    const fs::path link = fs::path(folder) / "plot.png";
    support::write_file(data, "1 2\n");
    if (!::CreateHardLinkW(link.c_str(), data.c_str(), nullptr))
        GTEST_SKIP() << "no hard links here";
    const run_result r = write_snapshot(link.string(), "picture", data.string().c_str());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "kurvo: KURVO_SNAPSHOT is the data file " + data.string() + "; nothing written\n");
    EXPECT_EQ(support::read_file(data), "1 2\n");
}

TEST(windows_outputs, a_file_that_cannot_be_written_is_reported_in_the_words_of_linux) {
    const std::string folder = support::scratch_folder();
    const fs::path path = fs::path(folder) / "plot.png";
    support::write_file(path, "kept");
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    const run_result r = write_snapshot(path.string(), "new");
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kurvo: cannot write snapshot " + path.string() + ": Permission denied\n");
    EXPECT_EQ(support::read_file(path), "kept");
    const run_result missing = write_snapshot(folder + "/no/plot.png", "new");
    EXPECT_EQ(missing.err, "kurvo: cannot write snapshot " + folder +
                               "/no/plot.png: No such file or directory\n");
}

// Names are UTF-8 in the program and UTF-16 on the system.
TEST(windows_outputs, a_name_beyond_ascii_is_the_name_the_user_gave) {
    const std::string folder = support::scratch_folder();
    const std::string name = "Kurve \xc3\xbc \xe2\x82\xac.png";  // "Kurve ü €.png"
    const run_result r = write_snapshot(folder + "/" + name, "picture");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::wstring path = wide(folder + "/" + name);
    EXPECT_NE(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

// ------------------------------------------------------ written in place

// A file of two names, so that the content goes into the file itself.
fs::path file_with_two_names(const std::string& folder, const std::string& content) {
    const fs::path path = fs::path(folder) / "picture.png";
    support::write_file(path, content);
    if (!::CreateHardLinkW((fs::path(folder) / "second-name.png").c_str(), path.c_str(), nullptr))
        return {};
    return path;
}

// Another writer holds the whole file locked: the run waits for it, and
// then writes the file whole (without the lock of its own it would not
// write at all, as a lock on Windows keeps other handles from writing).
TEST(windows_in_place, a_file_another_writer_holds_locked_is_written_once_it_is_let_go) {
    const std::string folder = support::scratch_folder();
    const fs::path path = file_with_two_names(folder, "the old content");
    if (path.empty()) GTEST_SKIP() << "no hard links here";
    const HANDLE other = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    OVERLAPPED whole{};
    ASSERT_TRUE(::LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole));
    std::atomic<bool> done = false;
    run_result r;
    std::thread run([&] {
        r = write_snapshot(path.string(), "new");
        done = true;
    });
    ::Sleep(300);  // time for the run to reach the lock
    EXPECT_FALSE(done) << "the run did not wait for the lock";
    EXPECT_EQ(support::read_file(path), "the old content");
    ::UnlockFileEx(other, 0, MAXDWORD, MAXDWORD, &whole);
    run.join();
    ::CloseHandle(other);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(support::read_file(path), "new");
    EXPECT_EQ(support::read_file(fs::path(folder) / "second-name.png"), "new");
}

// Set when this test's own console handler sees the event, which runs just
// before the host's (handlers run the last registered first).
HANDLE event_seen = nullptr;

BOOL WINAPI note_event(DWORD) {
    ::SetEvent(event_seen);
    return FALSE;  // on to the host's handler
}

// After the second 64 KiB piece: Ctrl-C to every program at the console,
// this one's host's handler among them, and time for that handler to end
// the run, were the end not held back.
void interrupt_after_second_piece(std::size_t piece) {
    if (piece != 1) return;
    if (!::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
        std::fprintf(stderr, "no Ctrl-C sent: error %lu\n", ::GetLastError());
    } else if (::WaitForSingleObject(event_seen, 10000) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "no Ctrl-C came\n");
    }
    ::Sleep(200);
}

// The console's handler, on a thread of its own, waits for a file written
// in place to be whole; the run then ends as Ctrl-C ends it. The old
// content is longer, so that a file cut short would show it.
TEST(windows_in_place, ctrl_c_while_the_file_is_written_ends_the_run_once_it_is_whole) {
    const std::string old_content(300000, 'o');
    const std::string new_content(200000, 'n');
    // This process goes on when the event comes to it too.
    auto take_event = [](DWORD) -> BOOL { return TRUE; };
    ::SetConsoleCtrlHandler(take_event, TRUE);
    // The run is a new process that runs this test again up to the
    // statement: it finds the file the first made in the environment.
    constexpr char file_setting[] = "KURVO_TEST_IN_PLACE_FILE";
    fs::path path;
    if (const char* made = std::getenv(file_setting)) {
        path = made;
    } else {
        if (!::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
            ::SetConsoleCtrlHandler(take_event, FALSE);
            GTEST_SKIP() << "no console that passes Ctrl-C on (error " << ::GetLastError()
                         << "); tests/windows/run runs this at a terminal";
        }
        path = file_with_two_names(support::scratch_folder(), old_content);
        if (path.empty()) GTEST_SKIP() << "no hard links here";
        ::setenv(file_setting, path.string().c_str(), 1);
    }
    EXPECT_EXIT(
        {
            event_seen = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
            host::testing::reset();
            host::start_process();
            ::SetConsoleCtrlHandler(note_event, TRUE);
            host::set_output_path(host::output::snapshot, path.string());
            host::start_outputs();
            host::testing::set_in_place_hook(interrupt_after_second_piece);
            host::write_whole_output(
                host::output::snapshot,
                {reinterpret_cast<const uint8_t*>(new_content.data()), new_content.size()});
            std::exit(host::finish_process(0));
        },
        [](int status) { return static_cast<DWORD>(status) == 0xC000013A; }, "");
    ::SetConsoleCtrlHandler(take_event, FALSE);
    ::unsetenv(file_setting);
    const std::string written = support::read_file(path);
    EXPECT_EQ(written.size(), new_content.size());
    EXPECT_TRUE(written == new_content) << "the file is not the new content whole";
}

}  // namespace
