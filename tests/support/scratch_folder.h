// A fresh folder for one test's files, under /tmp; it is left there after
// the test. Throws when none can be made.
#pragma once

#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace support {

inline std::string scratch_folder() {
    char name[] = "/tmp/kurvo-test-XXXXXX";
    if (::mkdtemp(name) == nullptr) throw std::runtime_error("no scratch folder: mkdtemp failed");
    return name;
}

}  // namespace support
