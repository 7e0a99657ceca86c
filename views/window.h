// Showing the screen in a desktop window.
//
// The window view loads SDL2 when a window is first asked for, so that a run
// that shows no window never loads it. It is left out of builds without
// SDL2's headers; window_view() is then nullptr.
#pragma once

#include <cstdint>

#include "platform/view.h"

namespace views {

// Whether the environment names a display server (DISPLAY or
// WAYLAND_DISPLAY set and not empty); without one no window can open.
bool display_server_named();

// The window view; nullptr when this build has none. When the window cannot
// be opened it says why on standard error.
const platform::view* window_view();

// Opens the window view's window as its open entry does, but says nothing
// when that fails (for the automatic choice, which then tries the terminal).
bool open_window_quietly(int16_t mode);

// Closes a window still open and forgets all of it: the window record and
// the SDL functions looked up, as at the start.
void reset_window();

}  // namespace views
