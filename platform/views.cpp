// Choosing the view from the KURVO_DISPLAY setting.
#include "platform/view.h"

namespace platform {

// Until the window and terminal views exist every setting is headless.
const view* view_from_setting(const char*) { return nullptr; }

}  // namespace platform
