// Every way out: the terminal restorers, a signal that ends the program,
// the signals that are errors where they strike, and a reset that puts the
// signal actions back.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <utility>
#include <vector>

#include "host/process.h"
#include "host/signals.h"
#include "tests/support/ending_signals.h"

namespace {

void say_restored() { (void)!::write(2, "restored\n", 9); }

// Distinct restorers, more of them than there is room for.
template <int n>
void numbered_restorer() {}

template <int... n>
void register_restorers(std::integer_sequence<int, n...>) {
    (host::add_terminal_restorer(numbered_restorer<n>), ...);
}

TEST(restorers, registering_more_restorers_than_there_is_room_for_stops_the_program) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            host::testing::reset();
            host::add_terminal_restorer(say_restored);
            register_restorers(std::make_integer_sequence<int, host::max_terminal_restorers>());
        },
        "kurvo: internal error: too many terminal restorers\nrestored\n");
}

int restored = 0;
void count_restore() { ++restored; }

// The end of a run runs each restorer once, however often it was
// registered, and a second end runs none.
TEST(restorers, the_end_of_a_run_runs_each_restorer_once) {
    host::testing::reset();
    restored = 0;
    host::start_process();
    host::add_terminal_restorer(count_restore);
    host::add_terminal_restorer(count_restore);
    EXPECT_EQ(host::finish_process(3), 3);
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(host::finish_process(0), 0);
    EXPECT_EQ(restored, 1);
    host::testing::reset();
}

int raised_signal = 0;

// As a shell starts a program: the signal at its default (the death test's
// own machinery leaves SIGPROF ignored in the child).
void run_until_signal() {
    std::signal(raised_signal, SIG_DFL);
    host::start_process();
    host::add_terminal_restorer(say_restored);
    std::raise(raised_signal);
}

// Every signal whose default ends the program, the real-time ones and the
// names of processor faults sent as signals among them.
TEST(signals, a_signal_restores_the_terminal_and_ends_the_program) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int signal_number : support::ending_signals()) {
        raised_signal = signal_number;
        EXPECT_EXIT(run_until_signal(), ::testing::KilledBySignal(signal_number), "restored")
            << support::signal_name(signal_number);
    }
}

// A fault of the processor itself is cleaned up after too, then ends the
// program as the fault does.
void run_until_fault() {
    std::signal(SIGILL, SIG_DFL);
    host::start_process();
    host::add_terminal_restorer(say_restored);
    __builtin_trap();
}

TEST(signals, a_processor_fault_restores_the_terminal_and_ends_the_program) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_until_fault(), ::testing::KilledBySignal(SIGILL), "restored");
}

// A signal ignored when the run starts (nohup, a shell's trap '', a
// background job's SIGINT) stays ignored during the run and after it: it
// neither ends the run nor runs the restorers.
void run_with_every_ending_signal_ignored() {
    const std::vector<int> ending = support::ending_signals();
    for (int s : ending) std::signal(s, SIG_IGN);
    host::start_process();
    host::add_terminal_restorer(say_restored);
    bool kept = true;
    for (int s : ending) {
        struct sigaction now {};
        ::sigaction(s, nullptr, &now);
        kept = kept && now.sa_handler == SIG_IGN;
        std::raise(s);
    }
    const int status = host::finish_process(0);
    for (int s : ending) {
        struct sigaction after {};
        ::sigaction(s, nullptr, &after);
        kept = kept && after.sa_handler == SIG_IGN;
    }
    (void)!::write(2, "ended\n", 6);
    std::exit(kept && status == 0 ? 7 : 8);
}

TEST(signals, a_signal_ignored_at_the_start_stays_ignored) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_with_every_ending_signal_ignored(), ::testing::ExitedWithCode(7),
                "^restored\nended\n$");
}

// The interrupt a view raises for Ctrl-C in its window ends the program as
// Ctrl-C at the terminal does.
void run_until_interrupted() {
    host::start_process();
    host::add_terminal_restorer(say_restored);
    host::interrupt_program();
}

TEST(signals, an_interrupt_from_the_program_ends_it_as_ctrl_c_does) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_until_interrupted(), ::testing::KilledBySignal(SIGINT), "restored");
}

// A reader that went away and a file grown past its size limit are errors
// where they are written, not the end of the run; after the run the
// signals are as they were.
void run_raising_pipe_and_file_size() {
    std::signal(SIGPIPE, SIG_DFL);
    std::signal(SIGXFSZ, SIG_DFL);
    host::start_process();
    std::raise(SIGPIPE);
    std::raise(SIGXFSZ);
    const int status = host::finish_process(0);
    struct sigaction pipe_action {};
    ::sigaction(SIGPIPE, nullptr, &pipe_action);
    std::exit(status == 0 && pipe_action.sa_handler == SIG_DFL ? 7 : 8);
}

TEST(signals, sigpipe_and_sigxfsz_do_not_end_the_run) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_raising_pipe_and_file_size(), ::testing::ExitedWithCode(7), "");
}

// The handler the signal has now.
void (*handler_of(int signal_number))(int) {
    struct sigaction action {};
    ::sigaction(signal_number, nullptr, &action);
    return action.sa_handler;
}

// A reset in the middle of a run puts the actions the run replaced back
// before it forgets them, and forgets the restorers; the next run handles
// the signals again.
TEST(signals, a_reset_puts_the_signal_actions_back) {
    host::testing::reset();
    void (*const before)(int) = handler_of(SIGTERM);
    host::start_process();
    ASSERT_NE(handler_of(SIGTERM), before) << "the run handles SIGTERM";
    restored = 0;
    host::add_terminal_restorer(count_restore);
    host::testing::reset();
    EXPECT_EQ(handler_of(SIGTERM), before);
    host::start_process();
    EXPECT_NE(handler_of(SIGTERM), before) << "handled again";
    host::finish_process(0);
    EXPECT_EQ(handler_of(SIGTERM), before);
    EXPECT_EQ(restored, 0) << "the reset forgot the restorer";
}

}  // namespace
