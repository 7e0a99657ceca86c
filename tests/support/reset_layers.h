// Every layer of the plot program back to its program-start state, lowest
// first, so that no test, fuzz run or benchmark sees what an earlier one
// left. Code that links the views resets them too: reset_program.h.
#pragma once

#include "app/plot_settings.h"
#include "driver/device.h"
#include "host/process.h"
#include "package/package.h"
#include "platform/pc.h"

namespace support {

inline void reset_all_layers() {
    host::testing::reset();
    platform::testing::reset();
    driver::testing::reset();
    package::testing::reset();
    app::testing::reset();
}

}  // namespace support
