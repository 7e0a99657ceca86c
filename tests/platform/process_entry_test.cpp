// The process entry: exit status, the arguments, and the terminal restorers
// run once on every way the program ends.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "host/signals.h"
#include "platform/pc.h"
#include "tests/platform/process_fixture.h"

namespace {

// Small entry functions go through platform::run_program, and the tests look at what they leave
// behind. The entries are lambdas without captures, as a plain function pointer is needed, so
// anything they record goes into static or namespace-level variables. exit_program ends the entry
// only: its status comes back to the test as run's result.
class process_entry : public process_test::process {};

TEST_F(process_entry, exit_status) {
    EXPECT_EQ(run([](int, char**) {}), 0);
    EXPECT_EQ(run([](int, char**) { platform::exit_program(1); }), 1);
    EXPECT_EQ(run([](int, char**) { platform::exit_program(3); }), 3);
}

TEST_F(process_entry, arguments_arrive_as_the_shell_split_them) {
    static std::vector<std::string> seen;
    seen.clear();
    // The quotes, the double space and the tab must arrive unchanged, neither split nor stripped.
    // The count of 4 leaves out the closing nullptr.
    char w0[] = "kurvo", w1[] = "-l", w2[] = "\"My  plot\"", w3[] = "a\tb";
    char* argv[] = {w0, w1, w2, w3, nullptr};
    platform::run_program(4, argv, [](int argc, char** args) {
        for (int i = 0; i < argc; ++i) seen.emplace_back(args[i]);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"kurvo", "-l", "\"My  plot\"", "a\tb"}));
}

int restored = 0;
void count_restore() { ++restored; }

TEST_F(process_entry, terminal_restorers_run_once_on_every_way_out) {
    struct end_case {
        const char* name;
        void (*entry)(int, char**);
    };
    const end_case cases[] = {
        {"normal end", [](int, char**) { host::add_terminal_restorer(count_restore); }},
        {"error end",
         [](int, char**) {
             // Registered twice on purpose: the count must still be 1.
             host::add_terminal_restorer(count_restore);
             host::add_terminal_restorer(count_restore);
             platform::exit_program(1);
         }},
    };
    for (const auto& c : cases) {
        restored = 0;
        run(c.entry);
        EXPECT_EQ(restored, 1) << c.name;
    }
    restored = 0;
    // The exception has to pass through to the caller, with the restorer already run by then.
    EXPECT_THROW(run([](int, char**) {
                     host::add_terminal_restorer(count_restore);
                     throw std::runtime_error("unexpected");
                 }),
                 std::runtime_error);
    EXPECT_EQ(restored, 1) << "an unexpected exception";
}

}  // namespace
