// Console text, the environment block, line reading, files and key waits.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/messages.h"
#include "host/process.h"
#include "platform/pc.h"
#include "platform/view.h"
#include "tests/support/frame_picture.h"

namespace {

// Feeds the console layer through the platform::testing hooks and compares what its calls return
// or leave in the captured output. The platform's state is global, so a test starts from a reset
// and then sets the input, keys, environment or view before the call that uses them. One table of
// lines is read from both the standard input and files, and looking ahead is checked by reading on
// afterwards. For key waits a fake view is attached before the graphics mode is set, since the
// mode set is what opens it.
class console : public ::testing::Test {
protected:
    void SetUp() override {
        host::testing::reset();
        host::testing::reset();
        // The tests count on what this leaves: an empty environment block, no listener and no
        // console device.
        platform::testing::reset();
    }
    // The view is detached here so that a test that stops at a failed ASSERT does not leave it to
    // the next one.
    void TearDown() override {
        platform::attach_view(nullptr);
        for (const std::string& path : files_) std::remove(path.c_str());
    }

    // A file in the temporary folder holding exactly these bytes.
    std::string make_file(const std::string& bytes) {
        // mkstemp writes the real name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char name[] = "/tmp/kurvo-console-XXXXXX";
        int fd = ::mkstemp(name);
        EXPECT_GE(fd, 0);
        // The stream takes over the descriptor, so the one fclose below closes both and flushes
        // the bytes before anyone opens the file by name.
        FILE* f = ::fdopen(fd, "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        files_.push_back(name);
        return name;
    }

private:
    std::vector<std::string> files_;
};

TEST_F(console, text_mode_bytes_pass_unchanged) {
    const std::string bytes = std::string("KURVO \n\r\a\tx\0y\xFF", 13);
    platform::console_write(bytes);
    EXPECT_EQ(platform::testing::take_console_output(), bytes);
    // Taking the output also empties it, so a later check sees only what was written since.
    EXPECT_EQ(platform::testing::take_console_output(), "");
}

TEST_F(console, printf_takes_user_text_only_as_an_argument) {
    // The percent signs inside the argument must come out as they are; a second round of
    // formatting would act on the %n.
    platform::console_printf("file %s not found\n", "%s%n%d.dat");
    EXPECT_EQ(platform::testing::take_console_output(), "file %s%n%d.dat not found\n");
    // The result is 3002 characters long, so a short fixed buffer behind the call would show up as
    // a cut label.
    const std::string long_label(3000, 'x');
    platform::console_printf("<%s>", long_label.c_str());
    EXPECT_EQ(platform::testing::take_console_output(), "<" + long_label + ">");
}

TEST_F(console, environment_block_layout) {
    struct environment_case {
        const char* name;
        std::vector<std::string> entries;
        std::string block;
    };
    // Each entry ends in a zero and one more zero closes the block: 10 + 1 + 9 + 1 + 1 = 22 bytes
    // for the first case, a single zero for no entries. The lengths are given because a string
    // built from the bare literal would stop at its first zero.
    const environment_case cases[] = {
        {"two entries", {"GRAPHICS=4", "path=/bin"}, std::string("GRAPHICS=4\0path=/bin\0\0", 22)},
        {"none", {}, std::string("\0", 1)},
        {"empty entry left out", {"A=1", "", "B="}, std::string("A=1\0B=\0\0", 8)},
        {"value kept exactly", {"GRAPHICS=4 "}, std::string("GRAPHICS=4 \0\0", 13)},
    };
    auto initial = platform::environment_block();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(initial.data()), initial.size()),
              std::string("\0", 1))
        << "after reset";
    for (const auto& c : cases) {
        platform::testing::set_environment(c.entries);
        auto block = platform::environment_block();
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data()), block.size()), c.block)
            << c.name;
    }
}

// The bytes of a literal, its zeros included, without the one that ends it.
template <std::size_t n>
std::string bytes(const char (&literal)[n]) {
    // For "B=2\0\0" the array has 6 elements, and 5 are kept: both written zeros stay and the
    // implied one goes.
    return std::string(literal, n - 1);
}

TEST_F(console, an_entry_set_as_the_shell_sets_it) {
    struct entry_case {
        const char* name;
        std::vector<std::string> before;
        const char* entry_name;
        const char* value;
        std::string block;
    };
    // The whole block is compared, so the order of the entries counts too. A name has to match all
    // the way to its '=', which is why neither graphics nor GRAPHICSX is replaced by GRAPHICS.
    const entry_case cases[] = {
        {"replaced in place",
         {"A=1", "GRAPHICS=6", "B=2"},
         "GRAPHICS",
         "4",
         bytes("A=1\0GRAPHICS=4\0B=2\0\0")},
        {"added at the end", {"A=1"}, "GRAPHICS", "5", bytes("A=1\0GRAPHICS=5\0\0")},
        {"into an empty block", {}, "GRAPHICS", "4", bytes("GRAPHICS=4\0\0")},
        {"an empty value takes it out", {"GRAPHICS=4", "B=2"}, "GRAPHICS", "", bytes("B=2\0\0")},
        {"a later entry of the name goes",
         {"GRAPHICS=4", "GRAPHICS=5"},
         "GRAPHICS",
         "6",
         bytes("GRAPHICS=6\0\0")},
        {"names are compared exactly",
         {"graphics=4", "GRAPHICSX=1"},
         "GRAPHICS",
         "5",
         bytes("graphics=4\0GRAPHICSX=1\0GRAPHICS=5\0\0")},
    };
    for (const auto& c : cases) {
        platform::testing::set_environment(c.before);
        platform::set_environment_entry(c.entry_name, c.value);
        auto block = platform::environment_block();
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data()), block.size()), c.block)
            << c.name;
    }
}

// The listener is a plain function and can carry no state of its own, so what it hears is gathered
// here; a test clears it before listening.
std::string heard;
void listener(char c) { heard += c; }

TEST_F(console, a_listener_hears_every_byte_in_every_mode) {
    heard.clear();
    platform::listen_to_console(listener);
    platform::console_write("text\n");
    platform::set_video_mode(6);
    platform::console_printf("%s", "drawn");
    // A null listener ends the listening, so "unheard" must be missing from the text compared
    // below.
    platform::listen_to_console(nullptr);
    platform::console_write("unheard");
    platform::set_video_mode(3);
    EXPECT_EQ(heard, "text\ndrawn");
    platform::listen_to_console(listener);
    // The listener is set again just before, so that silence afterwards can only come from the
    // reset.
    platform::testing::reset();
    platform::console_write("after");
    EXPECT_EQ(heard, "text\ndrawn") << "the power-on state has no listener";
}

TEST_F(console, dos_version_is_3_30_unless_set) {
    // The major version is in the high byte and the minor in the low one: 3.30 is 0x031E, and the
    // 0x0114 set below is 1.20.
    EXPECT_EQ(platform::dos_version(), 3 * 256 + 30);
    platform::testing::set_dos_version(0x0114);
    EXPECT_EQ(platform::dos_version(), 0x0114);
}

// ------------------------------------------------------------ line reading

// Reads every piece the way the data reader does (200-byte buffer) until the
// end, and a few calls beyond it.
std::vector<std::string> read_all_lines(platform::stream* s, int calls_after_end = 2) {
    std::vector<std::string> pieces;
    char buffer[200];
    for (;;) {
        // A negative result is the only sign of the end. An empty line still gives 1, for its line
        // feed.
        int n = platform::read_line(s, buffer, sizeof buffer);
        if (n < 0) break;
        // One of the 200 bytes is kept for the closing zero, so a piece has at most 199
        // characters.
        EXPECT_LE(n, 199);
        EXPECT_EQ(buffer[n], '\0');
        // The piece is built from the returned length, as a zero byte in the data would otherwise
        // cut it short.
        pieces.emplace_back(buffer, static_cast<std::size_t>(n));
    }
    for (int i = 0; i < calls_after_end; ++i) {
        EXPECT_EQ(platform::read_line(s, buffer, sizeof buffer), -1) << "input stays ended";
    }
    return pieces;
}

// An input and the pieces that read_all_lines must get from it with its 200-byte buffer.
struct line_case {
    const char* name;
    std::string input;
    std::vector<std::string> pieces;
};

// Comes back as 199, 199 and 52 characters, the last piece with the line feed added. It is defined
// ahead of the table because the table's initializers use it, and within a file such objects are
// set up in order.
const std::string long_line(450, 'x');

// Some literals are split after \x1A because a hex escape runs on through every hex digit that
// follows: "\x1A4" would be one character, not Ctrl-Z and a 4.
const line_case line_cases[] = {
    {"plain lines", "1 2\n3 4\n", {"1 2\n", "3 4\n"}},
    {"CRLF lines", "1 2\r\n3 4\r\n", {"1 2\n", "3 4\n"}},
    {"carriage return inside a line is dropped", "a\rb\n", {"ab\n"}},
    {"last line without a line feed", "1 2\n3 4", {"1 2\n", "3 4"}},
    {"last line ending in a carriage return", "1 2\r", {"1 2"}},
    {"only carriage returns", "\r\r\r", {}},
    {"empty input", "", {}},
    {"empty lines", "\n\n5\n", {"\n", "\n", "5\n"}},
    {"Ctrl-Z ends the input mid-line",
     std::string("1 2\n3\x1A"
                 "4 5\n6\n"),
     {"1 2\n", "3"}},
    {"Ctrl-Z at the start",
     std::string("\x1A"
                 "1 2\n"),
     {}},
    {"Ctrl-Z right after a line feed", std::string("1 2\n\x1A\n"), {"1 2\n"}},
    {"NUL bytes are kept and counted",
     std::string("a\0b\n\0\n", 6),
     {std::string("a\0b\n", 4), std::string("\0\n", 2)}},
    {"long line in pieces of 199",
     long_line + "\n",
     {long_line.substr(0, 199), long_line.substr(199, 199), long_line.substr(398) + "\n"}},
    {"exactly 199 characters, then the line feed alone",
     std::string(199, 'y') + "\nz\n",
     {std::string(199, 'y'), "\n", "z\n"}},
    {"high bytes", "\xE9t\xE9\n", {"\xE9t\xE9\n"}},
};

TEST_F(console, line_reading_from_the_standard_input) {
    for (const auto& c : line_cases) {
        // Setting the input replaces what was there and also lifts the end reached by the case
        // before.
        platform::testing::set_standard_input(c.input);
        EXPECT_EQ(read_all_lines(platform::standard_input()), c.pieces) << c.name;
    }
}

TEST_F(console, line_reading_from_a_file) {
    for (const auto& c : line_cases) {
        platform::stream* s = platform::open_file(make_file(c.input).c_str());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(read_all_lines(s), c.pieces) << c.name;
    }
}

// The input is well over 200,000 bytes, and its lines vary in length, so refills fall at different
// places in a line. A byte lost or doubled at a refill would change one of the 30000 pieces.
TEST_F(console, line_reading_across_buffer_refills) {
    std::string input;
    std::vector<std::string> want;
    for (int i = 0; i < 30000; ++i) {
        std::string line = std::to_string(i) + " " + std::to_string(i * 7) + "\r\n";
        input += line;
        want.push_back(std::to_string(i) + " " + std::to_string(i * 7) + "\n");
    }
    platform::stream* s = platform::open_file(make_file(input).c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(read_all_lines(s), want);
}

TEST_F(console, line_reading_with_small_or_no_buffers) {
    platform::testing::set_standard_input("abc\n");
    char buffer[4] = {'q', 'q', 'q', 'q'};
    // A size of 1 has room for the closing zero alone, so an empty string is stored and -1
    // returned. Here -1 does not mean the end: nothing has been taken, and the reads below still
    // get all of "abc\n".
    EXPECT_EQ(platform::read_line(platform::standard_input(), buffer, 1), -1);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(platform::read_line(platform::standard_input(), buffer, 0), -1);
    EXPECT_EQ(platform::read_line(nullptr, buffer, 4), -1);
    // Two bytes hold one character and the zero; the rest of the line waits for the next call,
    // where "bc\n" and its zero just fill the four.
    EXPECT_EQ(platform::read_line(platform::standard_input(), buffer, 2), 1);
    EXPECT_EQ(std::string(buffer), "a");
    EXPECT_EQ(platform::read_line(platform::standard_input(), buffer, 4), 3);
    EXPECT_EQ(std::string(buffer), "bc\n");
}

// What follows the lines read is told without taking any of it: a line that
// data input would read, or only blank lines and ';' comments before the end.
TEST_F(console, what_follows_is_seen_without_taking_it) {
    using platform::input_ahead;
    struct ahead_case {
        const char* bytes;
        input_ahead ahead;  // after the first line
    };
    // A ';' makes a comment only in the first column. Ctrl-Z ends the input, so the "3 4" behind
    // it does not count as data.
    const ahead_case cases[] = {
        {"1 2\n3 4\n", input_ahead::data},
        {"1 2\n", input_ahead::end},
        {"1 2\n\x1A"
         "3 4\n",
         input_ahead::end},
        {"1 2\n  ;\n", input_ahead::data},  // a blank first: read as a point
        {"1 2\n \t\r\n", input_ahead::end},
        {"1 2\n; comment\n\n;3 4\n", input_ahead::end},
        {"1 2\n; comment\n\n5", input_ahead::data},
        {"1 2\n\n", input_ahead::end},
        {"1 2", input_ahead::end},
    };
    for (const ahead_case& c : cases) {
        platform::stream* s = platform::open_file(make_file(c.bytes).c_str());
        char line[200];
        ASSERT_GT(platform::read_line(s, line, sizeof line), 0) << c.bytes;
        EXPECT_EQ(platform::look_ahead(s), c.ahead) << c.bytes;
        // Asking again must give the same answer, as it would not if the first look had moved the
        // reading position.
        EXPECT_EQ(platform::look_ahead(s), c.ahead) << c.bytes << " (asked twice)";
        std::string rest;
        while (platform::read_line(s, line, sizeof line) >= 0) rest += line;
        const std::string whole = c.bytes;
        // Works out what is still to be read after the first line. For "1 2\n \t\r\n" the line
        // feed is at 3, which leaves " \t\r\n", and without the carriage return " \t\n".
        const std::size_t first_end = whole.find('\n');
        std::string expected = first_end == std::string::npos ? "" : whole.substr(first_end + 1);
        // Without a Ctrl-Z, find gives npos and the whole rest is kept.
        expected = expected.substr(0, expected.find('\x1A'));
        std::erase(expected, '\r');  // read_line drops carriage returns
        EXPECT_EQ(rest, expected) << "nothing was taken";
    }
    // Past the end of a buffer's worth, what the file holds next is looked
    // at; more blank lines than a buffer holds leave what follows unknown.
    for (const std::size_t blanks : {1000, 70000}) {
        // The first line fills 65536 bytes, so that what follows it lies beyond one buffer's worth
        // when it is looked at.
        const std::string after = "; comment\n" + std::string(blanks, ' ') + "\n5";
        platform::stream* s =
            platform::open_file(make_file(std::string(65536, 'x') + "\n" + after).c_str());
        char line[200];
        // The first line takes 330 calls: 329 full pieces make 65471 characters, and the last call
        // gets the other 65 and the line feed. One call more or less would leave the look ahead at
        // the wrong place.
        for (int k = 0; k < 65536 / 199 + 1; ++k) platform::read_line(s, line, sizeof line);
        EXPECT_EQ(platform::look_ahead(s),
                  blanks < 65536 ? input_ahead::data : input_ahead::unknown);
        std::string rest;
        while (platform::read_line(s, line, sizeof line) >= 0) rest += line;
        // Compared inside EXPECT_TRUE so that a failure does not print up to 70000 blanks.
        EXPECT_TRUE(rest == after) << "nothing was taken";
    }
    platform::testing::set_standard_input("");
    EXPECT_EQ(platform::look_ahead(platform::standard_input()), input_ahead::end);
    EXPECT_EQ(platform::look_ahead(nullptr), input_ahead::end);
}

// A pipe whose writer has written nothing more yet is not waited for: what
// follows is unknown, and what comes later is still read. (On Windows a
// named pipe, which a data file's name can name.)
#ifdef _WIN32
TEST_F(console, a_pipe_with_nothing_more_yet_is_not_waited_for) {
    // The process number keeps two test runs at the same time from using one pipe name.
    const std::string path =
        "\\\\.\\pipe\\kurvo-console-test-" + std::to_string(::GetCurrentProcessId());
    const HANDLE writer =
        ::CreateNamedPipeA(path.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536,
                           65536, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    platform::stream* s = platform::open_file(path.c_str());
    ASSERT_NE(s, nullptr);
    // True only if the pipe took every byte.
    auto write = [&](const char* bytes) {
        DWORD n = 0;
        const auto size = static_cast<DWORD>(std::strlen(bytes));
        return ::WriteFile(writer, bytes, size, &n, nullptr) && n == size;
    };
    ASSERT_TRUE(write("1 2\n\n"));
    char line[200];
    ASSERT_EQ(platform::read_line(s, line, sizeof line), 4);
    // The blank line left over decides nothing while the writer is still open and could send more.
    EXPECT_EQ(platform::look_ahead(s), platform::input_ahead::unknown);
    ASSERT_TRUE(write("3 4\n"));
    EXPECT_EQ(platform::look_ahead(s), platform::input_ahead::data);
    ::CloseHandle(writer);
    // The writer has to be closed before this loop; while it is open the last read would wait for
    // more instead of finding the end.
    std::string rest;
    while (platform::read_line(s, line, sizeof line) >= 0) rest += line;
    EXPECT_EQ(rest, "\n3 4\n");
}
#else
TEST_F(console, a_pipe_with_nothing_more_yet_is_not_waited_for) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Names the pipe's reading end as a path, since open_file takes only names.
    const std::string path = "/proc/self/fd/" + std::to_string(ends[0]);
    // The first line is 4 of these 5 bytes; the blank line stays behind for the look ahead.
    ASSERT_EQ(::write(ends[1], "1 2\n\n", 5), 5);
    platform::stream* s = platform::open_file(path.c_str());
    ASSERT_NE(s, nullptr);
    char line[200];
    ASSERT_EQ(platform::read_line(s, line, sizeof line), 4);
    // With the writing end open, a blank line alone could be followed by data or by nothing.
    EXPECT_EQ(platform::look_ahead(s), platform::input_ahead::unknown);
    ASSERT_EQ(::write(ends[1], "3 4\n", 4), 4);
    EXPECT_EQ(platform::look_ahead(s), platform::input_ahead::data);
    ::close(ends[1]);
    // ends[1] is closed first, because a pipe reports its end only when no writer is left.
    std::string rest;
    while (platform::read_line(s, line, sizeof line) >= 0) rest += line;
    EXPECT_EQ(rest, "\n3 4\n");
    ::close(ends[0]);
}

#endif

TEST_F(console, read_char_drops_carriage_returns_and_stops_at_ctrl_z) {
    // The literal is split because c is a hex digit and would become part of the escape.
    platform::testing::set_standard_input(
        std::string("a\r\nb\x1A"
                    "c"));
    std::string got;
    // The result is kept as an int until it has been tested, so that -1 stays distinct from every
    // byte.
    for (int c; (c = platform::read_char(platform::standard_input())) >= 0;)
        got += static_cast<char>(c);
    EXPECT_EQ(got, "a\nb");
    EXPECT_EQ(platform::read_char(platform::standard_input()), -1);
    EXPECT_EQ(platform::read_char(nullptr), -1);
}

TEST_F(console, files_that_cannot_be_opened) {
    EXPECT_EQ(platform::open_file("/nonexistent/kurvo/data.txt"), nullptr);
    // Has to be asked before the next open, which may set another error.
    EXPECT_EQ(platform::last_open_error(), ENOENT);
    // On Linux a plain fopen for reading succeeds on a folder and only the reads fail, so
    // open_file has to turn it away itself.
    EXPECT_EQ(platform::open_file("/tmp"), nullptr) << "a folder is not a data file";
    EXPECT_EQ(platform::last_open_error(), EISDIR);
    EXPECT_EQ(platform::open_file(nullptr), nullptr);
    EXPECT_EQ(platform::open_file("/dev/con"), nullptr) << "no terminal after reset";
    EXPECT_EQ(platform::last_open_error(), ENXIO);
    // Root reads a file whatever its permissions; on Windows no mode bit
    // keeps a file's owner from reading it.
#ifndef _WIN32
    if (::geteuid() != 0) {
        const std::string path = make_file("1 2\n");
        // TearDown can still remove the file, as that depends on the folder's permissions and not
        // on the file's own.
        ASSERT_EQ(::chmod(path.c_str(), 0), 0);
        EXPECT_EQ(platform::open_file(path.c_str()), nullptr);
        EXPECT_EQ(platform::last_open_error(), EACCES);
    }
#endif
}

TEST_F(console, notes_under_test_are_kept_apart_from_the_console) {
    platform::console_write("console\n");
    host::write_note("one");
    host::write_note("two");
    EXPECT_EQ(platform::testing::take_console_output(), "console\n");
    // write_note puts the "kurvo: " in front and the line feed behind; taking the notes empties
    // them, as with the console output.
    EXPECT_EQ(host::testing::take_notes(), "kurvo: one\nkurvo: two\n");
    EXPECT_EQ(host::testing::take_notes(), "");
}

TEST_F(console, a_file_exists_when_it_is_there_and_no_folder) {
    // The file is empty: being there is enough, whatever its size.
    EXPECT_TRUE(platform::file_exists(make_file("").c_str()));
    EXPECT_FALSE(platform::file_exists("/tmp"));
    EXPECT_FALSE(platform::file_exists("/nonexistent/kurvo/data.txt"));
    EXPECT_FALSE(platform::file_exists(nullptr));
}

TEST_F(console, streams_under_test_are_no_terminals) {
    EXPECT_FALSE(platform::is_terminal(platform::standard_input()));
    EXPECT_FALSE(platform::is_terminal(platform::open_file(make_file("1").c_str())));
    EXPECT_FALSE(platform::is_terminal(nullptr));
}

TEST_F(console, console_device_is_the_terminal_stand_in_or_nothing) {
    EXPECT_EQ(platform::open_file("/dev/con"), nullptr) << "no terminal after reset";
    // An ordinary file plays the terminal, so its one byte is the one key and the end of the file
    // follows it.
    platform::testing::set_console_device(make_file("k").c_str());
    platform::stream* con = platform::open_file("/dev/con");
    ASSERT_NE(con, nullptr);
    EXPECT_EQ(platform::read_char(con), 'k');
    EXPECT_EQ(platform::read_char(con), -1);
    platform::testing::set_console_device(nullptr);
    EXPECT_EQ(platform::open_file("/dev/con"), nullptr);
    EXPECT_EQ(platform::open_file("/DEV/CON"), nullptr) << "only the exact name is the console";
}

// ---------------------------------------------------------------- key waits

TEST_F(console, key_wait_in_text_mode_echoes_each_key_and_ends_at_once) {
    platform::testing::set_keys("x\r");
    EXPECT_EQ(platform::read_key_with_echo(), 'x');
    // A key wait hands on the carriage return that read_char would drop.
    EXPECT_EQ(platform::read_key_with_echo(), '\r');
    EXPECT_EQ(platform::read_key_with_echo(), -1);
    EXPECT_EQ(platform::read_key_with_echo(), -1);
    // The two waits that found no key added nothing to the output.
    EXPECT_EQ(platform::testing::take_console_output(), "x\r");
}

// A view that records what it was asked and answers with given keys.
struct fake_view {
    // A platform::view holds plain functions, so the record is kept in static members. They
    // outlive a test, which is why reset has to come before the view is attached.
    static inline int opened = 0, closed = 0, awaited = 0;
    static inline int16_t opened_mode = 0;
    static inline bool open_result = true;
    static inline std::string keys;
    static inline platform::screen_image last_screen;

    static void reset(bool can_open, std::string answer) {
        opened = closed = awaited = 0;
        opened_mode = 0;
        open_result = can_open;
        keys = std::move(answer);
        last_screen = {};
    }
    static bool open(int16_t mode) {
        ++opened;
        opened_mode = mode;
        return open_result;
    }
    // Hands out the keys one by one, then -1, which stands for a view the user has closed. The
    // screen is stored because the checks come after the call has returned.
    static int await_key(const platform::screen_image& screen) {
        ++awaited;
        last_screen = screen;
        if (keys.empty()) return -1;
        // Going through uint8_t keeps a key above 127 from turning negative and passing for the
        // closed view.
        int key = static_cast<uint8_t>(keys[0]);
        keys.erase(0, 1);
        return key;
    }
    static void close() { ++closed; }
};

constexpr platform::view test_view{"test", fake_view::open, fake_view::await_key, fake_view::close};

TEST_F(console, key_wait_in_graphics_mode_without_a_view_returns_at_once) {
    // Both sources hold a character, so a -1 below shows that neither is used in graphics mode
    // without a view.
    platform::testing::set_keys("x");
    platform::testing::set_standard_input("y");
    platform::set_video_mode(6);
    EXPECT_EQ(platform::read_key_with_echo(), -1);
    EXPECT_EQ(platform::read_char(platform::standard_input()), -1);
    EXPECT_EQ(platform::testing::take_console_output(), "") << "nothing echoed";
    platform::set_video_mode(3);
    // The -1 from graphics mode was no lasting end: back in text mode the same input goes on.
    EXPECT_EQ(platform::read_char(platform::standard_input()), 'y') << "the input was not consumed";
}

TEST_F(console, key_wait_in_graphics_mode_takes_the_views_key_and_draws_its_echo) {
    fake_view::reset(true, "Zq");
    platform::attach_view(&test_view);
    EXPECT_EQ(fake_view::opened, 0) << "opened only when graphics mode starts";
    platform::set_video_mode(4);
    EXPECT_EQ(fake_view::opened, 1);
    EXPECT_EQ(fake_view::opened_mode, 4);
    platform::console_output('A');
    // Back to the first cell, so that the echo lands there and leaves the cursor in column 1.
    platform::set_cursor_position(0, 0, 0);
    EXPECT_EQ(platform::read_key_with_echo(), 'Z');
    EXPECT_EQ(fake_view::awaited, 1);
    EXPECT_EQ(fake_view::last_screen.width, 320);
    EXPECT_EQ(fake_view::last_screen.index[2], 3) << "the view saw the A drawn before the wait";
    EXPECT_EQ(platform::testing::cursor_column(), 1) << "the echoed key was drawn at the cursor";
    // Cell 1 has had nothing drawn in it and serves as the blank to compare with.
    EXPECT_NE(support::cell_picture(4, 0, 0), support::cell_picture(4, 1, 0))
        << "the Z stands in cell 0";
    EXPECT_EQ(platform::testing::take_console_output(), "AZ");

    // /dev/null would give the end at once, so the 'q' read next can only have come from the view.
    platform::testing::set_console_device("/dev/null");
    EXPECT_EQ(platform::read_char(platform::open_file("/dev/con")), 'q') << "no echo";
    EXPECT_EQ(platform::testing::take_console_output(), "");
    EXPECT_EQ(platform::read_key_with_echo(), -1) << "the view was closed";
    EXPECT_EQ(platform::testing::take_console_output(), "");

    platform::set_video_mode(3);
    EXPECT_EQ(fake_view::closed, 1);
    // One wait each for Z and q, and one that was answered with -1.
    EXPECT_EQ(fake_view::awaited, 3);
}

TEST_F(console, a_view_that_cannot_open_is_detached) {
    fake_view::reset(false, "k");
    platform::attach_view(&test_view);
    platform::set_video_mode(6);
    // A failed open leaves no view attached, so the key wait below returns without asking it, and
    // the later mode set has nothing to close.
    EXPECT_EQ(platform::attached_view(), nullptr);
    EXPECT_EQ(platform::read_key_with_echo(), -1);
    EXPECT_EQ(fake_view::awaited, 0);
    platform::set_video_mode(3);
    EXPECT_EQ(fake_view::closed, 0);
}

TEST_F(console, a_data_file_is_read_in_graphics_mode_as_in_text_mode) {
    platform::stream* s = platform::open_file(make_file("7").c_str());
    platform::set_video_mode(5);
    // Unlike the standard input and /dev/con, a data file is neither ended nor taken over by the
    // view in graphics mode.
    EXPECT_EQ(platform::read_char(s), '7');
}

}  // namespace
