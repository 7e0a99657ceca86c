// The SVG and PDF snapshots in real readers: every file opens (rsvg-convert
// and Chromium for SVG; qpdf --check, pdftoppm and mutool for PDF), each
// rendering shows the picture of the device's own PNG snapshot to within
// one device pixel, the texts can be found as text, the files are the same
// bytes every time, and the name's ending chooses the format.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/end_to_end/run_kurvo.h"
#include "tests/support/folder_names.h"
#include "tests/support/png_picture.h"

extern char** environ;

namespace {

using support::names_in;
using support::png_picture;

// ------------------------------------------------------------ the readers

// Every case drawn once as the device's own PNG, once as SVG and once as
// PDF, in one folder, made as the suite starts (outside any test, so it
// stays for all of them and goes when the program has passed).
struct drawn_cases {
    std::string dir;
    bool ok = false;
};

drawn_cases drawn;

// What a reader said on its standard error in its last run (kept in the
// cases' folder).
std::string reader_errors;

// The longest a reader may take before it is killed, in seconds: a hang
// detector, not a timing.
constexpr int reader_time_limit = 120;

// The test's environment with the home and the cache and configuration
// folders in the cases' folder (made there), so that a reader writes
// nothing in the user's home.
std::vector<std::string> reader_environment() {
    const std::string home = drawn.dir + "/reader-home";
    const std::vector<std::pair<std::string, std::string>> own = {
        {"HOME", home}, {"XDG_CACHE_HOME", home + "/cache"}, {"XDG_CONFIG_HOME", home + "/config"}};
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (std::none_of(own.begin(), own.end(), [&](const auto& o) { return o.first == name; }))
            env.push_back(entry);
    }
    for (const auto& [name, folder] : own) {
        ::mkdir(folder.c_str(), 0700);
        env.push_back(name + "=" + folder);
    }
    return env;
}

// Runs a program found on the PATH with these words, its standard output
// into out_path (or nowhere), in its own process group and with
// reader_environment(); its exit status, or -1 when it cannot start. A
// reader that complains of an error in the file, even while it ends well,
// fails too: its standard error is kept and any line that speaks of an
// error gives status -2 (not for Chromium, whose errors are its own
// sandbox's and services'). A reader still running after the time limit is
// killed with its process group, the test fails saying so, and the status
// is -3.
int run_program(const std::vector<std::string>& words, const std::string& out_path = "") {
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env = reader_environment();
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = out_path.empty() ? "/dev/null" : out_path;
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string err_path = drawn.dir + "/reader-errors.txt";
    const int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (err_fd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    bool killed = false;
    if (error == 0) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(reader_time_limit);
        for (;;) {
            const pid_t ended = ::waitpid(pid, &status, WNOHANG);
            if (ended == pid || (ended < 0 && errno != EINTR)) break;
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(-pid, SIGKILL);  // the reader's group: itself and what it started
                killed = true;
                while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    reader_errors.clear();
    if (err_fd >= 0) {
        reader_errors = end_to_end::read_file(err_path);
        ::close(err_fd);
    }
    if (error != 0) return -1;
    if (killed) {
        ADD_FAILURE() << words[0] << " did not finish within " << reader_time_limit
                      << " seconds and was killed";
        return -3;
    }
    const int result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::string lower = reader_errors;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (result == 0 && words[0] != "chromium" && lower.find("error") != std::string::npos)
        return -2;
    return result;
}

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The readers a test needs; the names of those missing. Continuous
// integration installs them all (tests/install-packages): there a missing
// reader fails the test, elsewhere it is skipped.
std::string missing_readers(const std::vector<std::string>& programs) {
    std::string missing;
    for (const std::string& p : programs)
        if (!on_path(p)) missing += (missing.empty() ? "" : ", ") + p;
    return missing;
}

#define REQUIRE_READERS(...)                                                                       \
    do {                                                                                           \
        const std::string missing = missing_readers({__VA_ARGS__});                                \
        if (!missing.empty()) {                                                                    \
            const char* ci = std::getenv("CI");                                                    \
            if (ci != nullptr && *ci != '\0') FAIL() << "readers missing in CI: " << missing;      \
            GTEST_SKIP() << "readers missing (tests/install-packages installs them): " << missing; \
        }                                                                                          \
    } while (false)

// ------------------------------------------------------------ the cases

struct vector_case {
    const char* name;
    const char* graphics;  // "" for the 640-pixel mode
    std::vector<std::string> args;
    std::string data;  // the standard input ("" and no file named: closed)
    std::vector<std::string> settings = {};
};

const std::string examples = std::string(KURVO_SOURCE_DIR) + "/examples/";
const std::string long_label = std::string(170, 'w');

// The example pictures (the PNG goldens), a screen of -d diagnostics with
// the plot over it, a screen scrolled by a label past the last row, and
// dashes, wide lines, markers and a UTF-8 title in the 320-pixel modes.
const vector_case cases[] = {
    {"damped",
     "",
     {examples + "damped.dat", "-g", "2", "-l",
      "\"Damped oscillation: exp(-t/4) cos(2 pi t / 2.5)\""},
     ""},
    {"porous_flow",
     "4",
     {examples + "porous_flow.dat", "-xl", "-yl", "-b", "-m", "-16", "21", "-l",
      "\"Flow against pressure\""},
     ""},
    {"planets",
     "",
     {examples + "planets.dat", "-xl", "0.1", "1000", "-yl", "0.1", "1000", "-m", "-5", "-l",
      "\"Orbital period (years) against distance from the Sun (AU)\""},
     ""},
    {"monthly_temperature",
     "4",
     {examples + "monthly_temperature.dat", "-a", "1", "1", "-x", "0", "12", "-y", "0", "25", "-m",
      "213", "-l", "\"Mean temperature, deg C\""},
     ""},
    {"diagnostics", "", {"-d", "-l", "Over the text"}, "1 2\n3 4\n"},
    {"scrolled",
     "4",
     {"-m", "11"},
     "0 0\n1 1 \"" + long_label + "\"\n2 0 \"" + long_label + "\"\n"},
    {"styles",
     "5",
     {"-m", "12", "503", "-27", "-l", "\"Größe in µm\""},
     "0 0\n1 3\n2 1 \"a\"\n3 2\n4 0 \"b\"\n5 3\n6 1\n",
     {"KURVO_CHARSET=utf-8"}},
    {"frame", "", {"-x", "0", "8", "-y", "0", "100"}, "", {"KURVO_SNAPSHOT_PALETTE=print"}},
};

// Runs kurvo on the case with the snapshot in file, and these settings.
end_to_end::run_result run_case(const vector_case& c, const std::string& file,
                                const std::vector<std::string>& settings = {}) {
    end_to_end::run_options options;
    options.args = c.args;
    options.stdin_data = c.data;
    options.stdin_closed = c.data.empty();
    options.env = {"KURVO_SNAPSHOT=" + file};
    options.env.insert(options.env.end(), c.settings.begin(), c.settings.end());
    options.env.insert(options.env.end(), settings.begin(), settings.end());
    if (*c.graphics != '\0') options.env.push_back(std::string("GRAPHICS=") + c.graphics);
    return end_to_end::run_kurvo(options);
}

// The suite of the readers: the cases are drawn as it starts.
class vector_pictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!drawn.dir.empty()) return;
        drawn.dir = end_to_end::scratch_dir();
        drawn.ok = true;
        for (const vector_case& c : cases) {
            const std::string base = drawn.dir + "/" + c.name;
            drawn.ok =
                drawn.ok && run_case(c, base + ".png", {"KURVO_SNAPSHOT_SCALE=device"}).status == 0;
            drawn.ok = drawn.ok && run_case(c, base + ".svg").status == 0;
            drawn.ok = drawn.ok && run_case(c, base + ".pdf").status == 0;
        }
    }
};

// ------------------------------------------------------------ comparing

// How far a rendering's pixel stands off the background: its largest
// difference in a channel, 0 to 255.
int contrast(platform::rgb c, platform::rgb background) {
    return std::max(
        {std::abs(c.r - background.r), std::abs(c.g - background.g), std::abs(c.b - background.b)});
}

// The rendering (640x400) at the device's resolution, against the device's
// PNG: each device pixel is a block of the rendering (2 by 2 in the
// 320-pixel modes, 1 by 2 in the 640-pixel mode), inked when the block's
// mean contrast is more than half the range (above 128), as a rendering at
// the device's resolution would average it. Every lit device pixel has an
// inked one within one device pixel, and every inked one a lit one within
// one. The empty result is agreement.
std::string compare_with_device(const png_picture& device, const png_picture& shown) {
    if (!device.ok || !shown.ok) return "a picture could not be read";
    if (shown.width != 640 || shown.height != 400)
        return "rendered at " + std::to_string(shown.width) + "x" + std::to_string(shown.height);
    const int w = device.width, h = device.height;
    const int across = 640 / w;
    const platform::rgb background = device.palette[0];
    std::vector<int> sum(static_cast<std::size_t>(w * h), 0);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x)
            sum[static_cast<std::size_t>((y / 2) * w + x / across)] +=
                contrast(shown.color(x, y), background);
    std::vector<uint8_t> ink(sum.size(), 0);
    for (std::size_t i = 0; i < sum.size(); ++i) ink[i] = sum[i] > 128 * 2 * across;
    auto near = [&](int x, int y, auto&& test) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && nx < w && ny >= 0 && ny < h && test(nx, ny)) return true;
            }
        return false;
    };
    int lit_bare = 0, stray = 0;
    std::string first;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool lit = device.lit(x, y);
            const bool inked_here = ink[static_cast<std::size_t>(y * w + x)] != 0;
            if (lit && !near(x, y, [&](int a, int b) {
                    return ink[static_cast<std::size_t>(b * w + a)] != 0;
                })) {
                if (lit_bare++ == 0 && first.empty())
                    first =
                        "lit pixel without ink at " + std::to_string(x) + "," + std::to_string(y);
            }
            if (inked_here && !near(x, y, [&](int a, int b) { return device.lit(a, b); })) {
                if (stray++ == 0 && first.empty())
                    first =
                        "ink far from lit pixels at " + std::to_string(x) + "," + std::to_string(y);
            }
        }
    if (lit_bare == 0 && stray == 0) return "";
    return first + " (" + std::to_string(lit_bare) + " lit pixels bare, " + std::to_string(stray) +
           " inked far)";
}

void expect_renderings_match(const std::string& reader, const std::string& extension,
                             const std::string& suffix) {
    ASSERT_TRUE(drawn.ok);
    for (const vector_case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " through " + reader);
        const std::string base = drawn.dir + "/" + c.name;
        const png_picture device = support::read_png(base + ".png");
        const png_picture shown = support::read_png(base + "." + extension + suffix);
        EXPECT_EQ(compare_with_device(device, shown), "");
    }
}

// ------------------------------------------------------------ renderings

TEST_F(vector_pictures, svg_through_rsvg_shows_the_device_picture) {
    REQUIRE_READERS("rsvg-convert");
    ASSERT_TRUE(drawn.ok);
    for (const vector_case& c : cases) {
        const std::string base = drawn.dir + "/" + c.name;
        ASSERT_EQ(run_program({"rsvg-convert", "-w", "640", "-h", "400", "-o",
                               base + ".svg.rsvg.png", base + ".svg"}),
                  0)
            << c.name << ": " << reader_errors;
    }
    expect_renderings_match("rsvg-convert", "svg", ".rsvg.png");
}

// All the SVG files on one page, one below the other, in one screenshot.
TEST_F(vector_pictures, svg_through_chromium_shows_the_device_picture) {
    REQUIRE_READERS("chromium");
    ASSERT_TRUE(drawn.ok);
    std::string page =
        "<!DOCTYPE html><html><head><style>body{margin:0}img{position:absolute;left:0;"
        "width:640px;height:400px}</style></head><body>\n";
    int top = 0;
    for (const vector_case& c : cases) {
        page += "<img src=\"" + std::string(c.name) + ".svg\" style=\"top:" + std::to_string(top) +
                "px\">\n";
        top += 400;
    }
    page += "</body></html>\n";
    end_to_end::write_file(drawn.dir + "/page.html", page);
    std::vector<std::string> words = {"chromium",
                                      "--headless",
                                      "--disable-gpu",
                                      "--no-first-run",
                                      "--disable-background-networking",
                                      "--disable-component-update",
                                      "--disable-sync",
                                      "--user-data-dir=" + drawn.dir + "/chromium",
                                      "--hide-scrollbars",
                                      "--force-device-scale-factor=1",
                                      "--window-size=640," + std::to_string(top),
                                      "--screenshot=" + drawn.dir + "/page.png",
                                      "file://" + drawn.dir + "/page.html"};
    if (::geteuid() == 0) words.insert(words.begin() + 1, "--no-sandbox");
    ASSERT_EQ(run_program(words), 0) << reader_errors;
    const png_picture shot = support::read_png(drawn.dir + "/page.png");
    ASSERT_TRUE(shot.ok);
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, top);
    int at = 0;
    for (const vector_case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " through chromium");
        png_picture part;
        part.ok = true;
        part.width = 640;
        part.height = 400;
        part.pixels.assign(shot.pixels.begin() + at * 640, shot.pixels.begin() + (at + 400) * 640);
        at += 400;
        const png_picture device = support::read_png(drawn.dir + "/" + c.name + ".png");
        EXPECT_EQ(compare_with_device(device, part), "");
    }
}

TEST_F(vector_pictures, pdf_passes_qpdf_and_shows_the_device_picture_in_poppler_and_mupdf) {
    REQUIRE_READERS("qpdf", "pdftoppm", "mutool");
    ASSERT_TRUE(drawn.ok);
    for (const vector_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = drawn.dir + "/" + c.name;
        EXPECT_EQ(run_program({"qpdf", "--check", base + ".pdf"}), 0) << reader_errors;
        // 480x300 pt at 96 dpi: 640x400 pixels.
        EXPECT_EQ(run_program({"pdftoppm", "-r", "96", "-png", "-singlefile", base + ".pdf",
                               base + ".pdf.poppler"}),
                  0)
            << reader_errors;
        EXPECT_EQ(run_program({"mutool", "draw", "-q", "-r", "96", "-o", base + ".pdf.mupdf.png",
                               base + ".pdf"}),
                  0)
            << reader_errors;
    }
    expect_renderings_match("pdftoppm", "pdf", ".poppler.png");
    expect_renderings_match("mutool", "pdf", ".mupdf.png");
}

// ------------------------------------------------------------------ text

// The texts of the SVG file's <text> elements, one a line.
std::string svg_texts(const std::string& svg) {
    std::string texts;
    for (std::size_t at = svg.find("<text "); at != std::string::npos;
         at = svg.find("<text ", at + 1)) {
        const std::size_t start = svg.find('>', at) + 1;
        texts += svg.substr(start, svg.find("</text>", start) - start) + "\n";
    }
    return end_to_end::replace_all(end_to_end::replace_all(texts, "&lt;", "<"), "&amp;", "&");
}

// Whether text stands in texts as words of their own: with white space or
// nothing on either side.
bool has_words(const std::string& texts, const std::string& text) {
    auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\f'; };
    for (std::size_t at = texts.find(text); at != std::string::npos;
         at = texts.find(text, at + 1)) {
        const std::size_t end = at + text.size();
        if ((at == 0 || blank(texts[at - 1])) && (end == texts.size() || blank(texts[end])))
            return true;
    }
    return false;
}

TEST_F(vector_pictures, the_title_and_the_numbers_are_text) {
    REQUIRE_READERS("pdftotext");
    ASSERT_TRUE(drawn.ok);
    // Numbers stand as words of their own; a title may run into the text
    // of the cells beside it, as it does on the screen.
    struct text_case {
        const char* name;
        std::vector<std::string> words;
        std::vector<std::string> phrases;
    };
    const text_case texts[] = {
        {"frame", {"100", "80", "60", "40", "20", "0", "2", "4", "6", "8"}, {}},
        {"damped", {}, {"Damped oscillation: exp(-t/4) cos(2 pi t / 2.5)"}},
        {"styles", {"a", "b"}, {"Größe in µm"}},
        {"diagnostics", {"c_bottom"}, {"Over the text"}},
    };
    for (const text_case& t : texts) {
        SCOPED_TRACE(t.name);
        const std::string base = drawn.dir + "/" + t.name;
        ASSERT_EQ(run_program({"pdftotext", "-enc", "UTF-8", base + ".pdf", base + ".txt"}), 0);
        const std::string from_pdf = end_to_end::read_file(base + ".txt");
        const std::string from_svg = svg_texts(end_to_end::read_file(base + ".svg"));
        for (const std::string& word : t.words) {
            EXPECT_TRUE(has_words(from_pdf, word)) << word << " in\n" << from_pdf;
            EXPECT_TRUE(has_words(from_svg, word)) << word << " in\n" << from_svg;
        }
        for (const std::string& phrase : t.phrases) {
            EXPECT_NE(from_pdf.find(phrase), std::string::npos) << phrase << " in\n" << from_pdf;
            EXPECT_NE(from_svg.find(phrase), std::string::npos) << phrase << " in\n" << from_svg;
        }
    }
}

// ------------------------------------------------------- choosing, notes

const std::string png_signature = "\x89PNG\r\n\x1a\n";
const std::string points = "0 0\n1 3\n2 1\n";

// The ending, in any case, chooses the format; another picture format's
// ending gets a PNG and a note saying so (none under KURVO_NOTES=off).
TEST(vector_snapshot, the_ending_chooses_the_format) {
    struct ending_case {
        const char* name;
        std::string begins;
        bool noted;
        std::vector<std::string> settings = {};
    };
    const ending_case endings[] = {
        {"plot.svg", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", false},
        {"PLOT.SVG", "<?xml", false},
        {"fig.pdf", "%PDF-1.4\n", false},
        {"fig.Pdf", "%PDF-1.4\n", false},
        {"plot.png", png_signature, false},
        {"plot.jpg", png_signature, true},
        {"plot.TIFF", png_signature, true},
        {"plot.eps", png_signature, false, {"KURVO_NOTES=off"}},
    };
    for (const ending_case& e : endings) {
        SCOPED_TRACE(e.name);
        const std::string dir = end_to_end::scratch_dir();
        const std::string path = dir + "/" + e.name;
        end_to_end::run_options options;
        options.stdin_data = points;
        options.env = {"KURVO_SNAPSHOT=" + path};
        options.env.insert(options.env.end(), e.settings.begin(), e.settings.end());
        const end_to_end::run_result r = end_to_end::run_kurvo(options);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(end_to_end::read_file(path).rfind(e.begins, 0), 0u);
        EXPECT_EQ(r.err, e.noted ? "kurvo: KURVO_SNAPSHOT " + path +
                                       ": the snapshot is written as a PNG picture; the names "
                                       "ending in .svg and .pdf give vector pictures\n"
                                 : "");
    }
}

// No date, no random name: the same screen gives the same bytes, and the
// example pictures are goldens, byte for byte (a file that differs or is
// missing is written beside the golden as NAME.actual.svg or .pdf).
TEST(vector_snapshot, the_same_screen_gives_the_same_bytes) {
    struct golden_case {
        const char* file;  // in docs/
        const char* example;
        std::vector<std::string> settings = {};
    };
    const golden_case goldens[] = {
        {"damped.svg", "damped"},
        {"porous_flow.svg", "porous_flow"},
        {"planets.svg", "planets"},
        {"monthly_temperature.svg", "monthly_temperature"},
        {"damped_print.pdf", "damped", {"KURVO_SNAPSHOT_PALETTE=print"}},
    };
    for (const golden_case& g : goldens) {
        SCOPED_TRACE(g.file);
        const vector_case* example = nullptr;
        for (const vector_case& c : cases)
            if (std::string(c.name) == g.example) example = &c;
        ASSERT_NE(example, nullptr);
        const std::string dir = end_to_end::scratch_dir();
        const std::string ending = std::string(g.file).substr(std::string(g.file).rfind('.'));
        ASSERT_EQ(run_case(*example, dir + "/first" + ending, g.settings).status, 0);
        ASSERT_EQ(run_case(*example, dir + "/second" + ending, g.settings).status, 0);
        const std::string actual = end_to_end::read_file(dir + "/first" + ending);
        EXPECT_EQ(actual, end_to_end::read_file(dir + "/second" + ending));
        const std::string golden = std::string(KURVO_SOURCE_DIR) + "/docs/" + g.file;
        const std::string expected = end_to_end::read_file(golden);
        if (expected != actual) {
            const std::string beside = end_to_end::replace_all(golden, ending, ".actual" + ending);
            end_to_end::write_file(beside, actual);
            ADD_FAILURE() << (expected.empty() ? "no golden " : "differs from ") << golden
                          << "; the picture drawn is in " << beside;
        }
    }
}

// ------------------------------------------------------ the output path

// A vector snapshot goes the way the PNG goes: an existing file is replaced
// whole and keeps its permissions, a path that cannot be written is
// reported and leaves nothing, a data file named as the snapshot is
// refused untouched, and a signal while the file is written leaves no
// file.
TEST(vector_snapshot, is_written_through_the_trusted_output_path) {
    for (const char* ending : {".svg", ".pdf"}) {
        SCOPED_TRACE(ending);
        const std::string dir = end_to_end::scratch_dir();
        const std::string path = dir + "/plot" + ending;
        end_to_end::write_file(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        end_to_end::run_options options;
        options.stdin_data = points;
        options.env = {"KURVO_SNAPSHOT=" + path};
        EXPECT_EQ(end_to_end::run_kurvo(options).status, 0);
        // kurvo.exe keeps what Windows has of a file instead, its attributes
        // and security (tested with the Windows body).
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        if (!end_to_end::windows_program()) {
            EXPECT_EQ(st.st_mode & 0777, 0640u);
        }
        EXPECT_GT(end_to_end::read_file(path).size(), 1000u);
        EXPECT_EQ(names_in(dir), std::vector<std::string>{std::string("plot") + ending});

        const std::string missing = dir + "/no-such-folder/plot" + ending;
        options.env = {"KURVO_SNAPSHOT=" + missing};
        const end_to_end::run_result failed = end_to_end::run_kurvo(options);
        EXPECT_EQ(failed.status, 1);
        EXPECT_EQ(failed.err,
                  "kurvo: cannot write snapshot " + missing + ": No such file or directory\n");

        const std::string data = dir + "/data" + ending;
        end_to_end::write_file(data, points);
        options.stdin_data.clear();
        options.args = {data};
        options.env = {"KURVO_SNAPSHOT=" + data};
        const end_to_end::run_result refused = end_to_end::run_kurvo(options);
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err,
                  "kurvo: KURVO_SNAPSHOT is the data file " + data + "; nothing written\n");
        EXPECT_EQ(end_to_end::read_file(data), points);

        if (end_to_end::windows_program()) continue;  // no POSIX signals there
        const std::string signalled = dir + "/signalled";
        ASSERT_EQ(::mkdir(signalled.c_str(), 0755), 0);
        options.args.clear();
        options.stdin_data = points;
        options.env = {"KURVO_SNAPSHOT=" + signalled + "/plot" + ending};
        options.interrupt.signal = SIGTERM;
        // The snapshot's new file is the first the program makes.
        options.interrupt.at = [](const end_to_end::system_call& call) {
            return call.number == SYS_write && call.made_files.size() == 1 &&
                   static_cast<int64_t>(call.args[0]) == call.made_files[0];
        };
        const end_to_end::run_result ended = end_to_end::run_kurvo(options);
        EXPECT_TRUE(ended.interrupted);
        EXPECT_EQ(ended.status, 128 + SIGTERM);
        EXPECT_EQ(names_in(signalled), std::vector<std::string>{});
    }
}

}  // namespace
