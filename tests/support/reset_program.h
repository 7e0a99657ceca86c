// The whole program back to its start, its views included, for the code that
// links them (the program's fuzz target, the benchmarks): every layer
// (reset_layers.h), then the views.
#pragma once

#include "tests/support/reset_layers.h"
#include "views/views.h"

namespace support {

inline void reset_program() {
    reset_all_layers();
    views::testing::reset();
}

}  // namespace support
