// The package's state record and the record of its internals, their reset
// for tests, and initialize_package.
#include "package/internal.h"
#include "package/messages.h"
#include "package/package.h"
#include "platform/pc.h"

namespace package {

package_state state;
package_internals internals;

void testing::reset() {
    state = package_state{};
    internals = package_internals{};
}

// Checks the capability levels the caller asks for; resets nothing. Levels
// 0 and 1 are all the package has: more asks for retained segments or input
// primitives, which earns a warning and a key wait, and the run goes on.
void initialize_package(int16_t output_level, int16_t input_level, int16_t /*unused*/) {
    if (output_level > 1 || input_level > 1) {
        platform::console_printf("%s", message::levels_not_supported);
        platform::read_key_with_echo();
    }
}

}  // namespace package
