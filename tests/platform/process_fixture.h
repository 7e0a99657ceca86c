// What the tests of the process entry share: a run of the program in
// process, with the settings a test may set unset before and after it.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include "host/process.h"
#include "platform/pc.h"
#include "platform/view.h"

namespace process_test {

// The settings a test may set, unset before and after each test.
constexpr const char* test_settings[] = {"KURVO_SNAPSHOT",       "KURVO_TRANSCRIPT",
                                         "KURVO_SNAPSHOT_SCALE", "KURVO_SNAPSHOT_PALETTE",
                                         "KURVO_CHARSET",        "KURVO_NOTES"};

class process : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("KURVO_DISPLAY", "none", 1);
        for (const char* name : test_settings) ::unsetenv(name);
    }
    void TearDown() override {
        for (const char* name : test_settings) ::unsetenv(name);
        host::testing::reset();
        platform::testing::reset();
    }

    static int run(void (*entry)(int, char**)) {
        char name[] = "kurvo";
        char* argv[] = {name, nullptr};
        return platform::run_program(1, argv, entry);
    }
};

// A view that shows nothing and answers every key wait with the key k.
constexpr platform::view key_view{"k", [](int16_t) { return true; },
                                  [](const platform::screen_image&) { return int{'k'}; }, [] {}};

}  // namespace process_test
