// The display list is the picture: the whole program, in process, on the
// plots of the end-to-end tests and the example pictures, in each mode; at
// every key wait in graphics mode the display list, replayed through the
// real drawers and the font onto an empty screen, gives video memory byte
// for byte, and the snapshot's copy of the list is the list of that screen.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/display_list.h"
#include "platform/pc.h"
#include "platform/view.h"
#include "tests/support/display_replay.h"
#include "tests/support/reset_layers.h"

namespace {

struct replay_case {
    const char* name;
    std::vector<std::string> args;
    std::string data;  // the standard input
    bool utf8 = false;
    bool scrolls = false;  // the screen scrolls before a key wait
};

const std::string examples = std::string(KURVO_SOURCE_DIR) + "/examples/";
const std::string long_label = std::string(170, 'w');

const replay_case cases[] = {
    // The example pictures (docs/).
    {"damped",
     {examples + "damped.dat", "-g", "2", "-l",
      "\"Damped oscillation: exp(-t/4) cos(2 pi t / 2.5)\""},
     ""},
    {"porous_flow",
     {examples + "porous_flow.dat", "-xl", "-yl", "-b", "-m", "-16", "21", "-l",
      "\"Flow against pressure\""},
     ""},
    {"planets",
     {examples + "planets.dat", "-xl", "0.1", "1000", "-yl", "0.1", "1000", "-m", "-5", "-l",
      "\"Orbital period (years) against distance from the Sun (AU)\""},
     ""},
    {"monthly_temperature",
     {examples + "monthly_temperature.dat", "-a", "1", "1", "-x", "0", "12", "-y", "0", "25", "-m",
      "213", "-l", "\"Mean temperature, deg C\""},
     ""},
    // The plots of the end-to-end tests.
    {"frame and ticks", {"-x", "0", "8", "-y", "0", "100"}, ""},
    {"full grid", {"-x", "0", "8", "-y", "0", "100", "-g", "2"}, ""},
    {"grid of dots", {"-x", "0", "8", "-y", "0", "100", "-g", "1"}, ""},
    {"title", {"-x", "0", "8", "-y", "0", "100", "-l", "Damped"}, ""},
    {"utf-8 title", {"-x", "0", "8", "-y", "0", "100", "-l", "\"Größe in µm\""}, "", true},
    {"log axes", {"-xl", "-yl"}, "1 10\n1000 0.01\n"},
    {"colour 2", {"-x", "0", "8", "-y", "0", "100", "-m", "11"}, "0 50\n8 50\n"},
    {"colour 1", {"-x", "0", "8", "-y", "0", "100", "-m", "21"}, "0 50\n8 50\n"},
    {"colour 0", {"-x", "0", "8", "-y", "0", "100", "-m", "31"}, "0 50\n8 50\n"},
    {"markers in colour", {"-x", "0", "8", "-y", "0", "100", "-m", "-25"}, "4 50\n"},
    {"no points", {}, "; only a comment\n\n"},
    {"the largest limits", {}, "-1e307 0\n1e307 1\n"},
    {"no width left by the numbers", {"-w", "0.225"}, "0 0\n1 1\n2 0.5\n"},
    {"an invalid viewport", {"-w", "0.2"}, "0 0\n1 1\n2 0.5\n"},
    // Line styles, wide lines and every marker, curves broken by labels.
    {"dashes", {"-m", "2", "13", "24"}, "0 0\n1 3\n2 1 \"a\"\n3 2\n4 0 \"b\"\n5 3\n6 1\n"},
    {"more dashes", {"-m", "5", "16", "27"}, "0 0\n1 3\n2 1 \"a\"\n3 2\n4 0 \"b\"\n5 3\n6 1\n"},
    {"wide lines", {"-m", "301", "512", "903"}, "0 0\n1 3\n2 1 \"a\"\n3 2\n4 0 \"b\"\n5 3\n6 1\n"},
    {"markers 1 to 5",
     {"-m", "-1", "-2", "-3", "-4", "-5"},
     "0 0 \"1\"\n1 3 \"2\"\n2 1 \"3\"\n3 2 \"4\"\n4 0 \"5\"\n"},
    {"markers 6 to 9",
     {"-m", "-6", "-7", "-8", "-9", "0"},
     "0 0 \"6\"\n1 3 \"7\"\n2 1 \"8\"\n3 2 \"9\"\n4 0 \"0\"\n"},
    {"markers at the edges", {"-m", "-4", "-x", "0", "1", "-y", "0", "1"}, "0 0\n1 1\n0 1\n1 0\n"},
    {"labels", {"-b"}, "1 1 \"one\"\n2 4 \"two\"\n3 9 \"three\"\n"},
    // The diagnostics of -d: a screen of text that scrolls, then the plot
    // drawn over it.
    {"diagnostics", {"-d", "-l", "Over the text"}, "1 2\n3 4\n", false, true},
    // A label that runs past the last row scrolls the whole plot up.
    {"scrolled",
     {"-m", "11"},
     "0 0\n1 1 \"" + long_label + "\"\n2 0 \"" + long_label + "\"\n",
     false,
     true},
};

const char* const modes[] = {"4", "5", ""};

// The view: at every key wait the screen shown is checked against the
// replayed list.
int checks = 0;
bool scrolled = false;
std::vector<std::string> failures;

bool open_view(int16_t) { return true; }

int await_key(const platform::screen_image&) {
    ++checks;
    const platform::display_list& list = platform::testing::current_display_list();
    scrolled = scrolled || list.scrolls > 0;
    const std::string difference = support::replay_difference(list, platform::frame_buffer());
    if (!difference.empty())
        failures.push_back("key wait " + std::to_string(checks) + ": " + difference);
    if (!(platform::testing::snapshot_display_list().items == list.items))
        failures.push_back("key wait " + std::to_string(checks) + ": the snapshot's list differs");
    return -1;
}

void close_view() {}

constexpr platform::view checking_view{"replay", open_view, await_key, close_view};

TEST(display_list, replayed_it_gives_video_memory_at_every_key_wait) {
    for (const char* mode : modes) {
        for (const replay_case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", GRAPHICS=" + mode);
            support::reset_all_layers();
            platform::testing::keep_display_list(true);
            if (c.utf8) platform::testing::set_charset(platform::charset::utf8);
            if (*mode != '\0') {
                const std::vector<std::string> env{std::string("GRAPHICS=") + mode};
                platform::testing::set_environment(env);
            }
            platform::testing::set_standard_input(c.data);
            platform::attach_view(&checking_view);
            checks = 0;
            scrolled = false;
            failures.clear();

            std::deque<std::string> args(c.args.begin(), c.args.end());
            args.push_front("kurvo");
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            int status = -1;
            try {
                app::program(static_cast<int>(args.size()), argv.data());
            } catch (const platform::program_exit& end) {
                status = end.status;
            }
            EXPECT_EQ(status, 0) << platform::testing::take_console_output();
            EXPECT_GE(checks, 1);
            EXPECT_EQ(scrolled, c.scrolls);
            for (const std::string& f : failures) ADD_FAILURE() << f;
        }
    }
    support::reset_all_layers();
}

}  // namespace
