// Every layer and the views back to their program-start state, lowest first,
// so that no test, fuzz run or benchmark sees what an earlier one left. For
// suites that link every layer and the views; a suite of a lower layer
// resets the layers it links.
#pragma once

#include "app/plot_settings.h"
#include "driver/device.h"
#include "package/package.h"
#include "platform/pc.h"
#include "views/views.h"

namespace support {

inline void reset_all_layers() {
    platform::testing::reset();
    driver::reset_for_test();
    package::reset_for_test();
    app::reset_for_test();
    views::reset_for_test();
}

}  // namespace support
