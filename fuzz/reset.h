// Puts the emulated PC, the driver and the package back to their
// program-start state, so that no run sees what an earlier one left.
#pragma once

#include "driver/device.h"
#include "package/package.h"
#include "platform/pc.h"

namespace fuzz {

inline void reset_layers() {
    platform::testing::reset();
    driver::reset_for_test();
    package::reset_for_test();
}

}  // namespace fuzz
