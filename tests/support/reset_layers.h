// Every layer back to its program-start state, lowest first, so that no
// test, fuzz run or benchmark sees what an earlier one left.
#pragma once

#include "app/plot_settings.h"
#include "driver/device.h"
#include "package/package.h"
#include "platform/pc.h"

// The views are reset where the code links them (kurvo's program and its
// fuzz targets and benchmarks); the suites of the plot application do not,
// and build without their headers.
#if __has_include("views/views.h")
#include "views/views.h"
#define KURVO_RESET_VIEWS 1
#endif

namespace support {

inline void reset_all_layers() {
    platform::testing::reset();
    driver::reset_for_test();
    package::reset_for_test();
    app::reset_for_test();
#ifdef KURVO_RESET_VIEWS
    views::reset_for_test();
#endif
}

}  // namespace support
