// The clean start of every driver test: the platform at power-on, the device
// record at its initial values.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/device.h"
#include "host/process.h"
#include "platform/pc.h"

namespace driver_test {

class driver_fixture : public ::testing::Test {
protected:
    void SetUp() override {
        host::testing::reset();
        platform::testing::reset();
        driver::testing::reset();
    }

    // Sets the environment block to these entries.
    static void set_environment(const std::vector<std::string>& entries) {
        platform::testing::set_environment(entries);
    }

    // Starts the driver with GRAPHICS set to value, and forgets the console
    // output of the machine check.
    static void start_with_graphics(const std::string& value) {
        set_environment({"GRAPHICS=" + value});
        driver::driver_start();
        platform::testing::take_console_output();
    }
};

}  // namespace driver_test
