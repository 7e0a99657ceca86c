// Every layer back to its program-start state, lowest first, so that no
// test, fuzz run or benchmark sees what an earlier one left. For suites that
// link every layer; a suite of a lower layer resets the layers it links.
#pragma once

#include "app/plot_settings.h"
#include "driver/device.h"
#include "package/package.h"
#include "platform/pc.h"

namespace support {

inline void reset_all_layers() {
    platform::testing::reset();
    driver::reset_for_test();
    package::reset_for_test();
    app::reset_for_test();
}

}  // namespace support
