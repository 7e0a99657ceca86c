// Showing the screen in a desktop window.
//
// On Linux and the other POSIX systems (window.cpp) the window view loads
// SDL2 when a window is first asked for, so that a run that shows no window
// never loads it, and it is left out of builds without SDL2's headers
// (window_view() is then nullptr); on Windows (window_windows.cpp) it is a
// Win32 window.
#pragma once

#include <cstdint>

#include "platform/view.h"

namespace views {

// Whether there is a display a window can open on: on POSIX systems one
// the environment names (DISPLAY or WAYLAND_DISPLAY set and not empty), on
// Windows a desktop the run's window station shows.
bool display_server_named();

// The window view; nullptr when this build has none. When the window cannot
// be opened it says why on standard error.
const platform::view* window_view();

// Opens the window view's window as its open entry does, but says nothing
// when that fails (for the automatic choice, which then tries the terminal).
bool open_window_quietly(int16_t mode);

// Closes a window still open and forgets all of it (the window record, and
// SDL's functions where they were looked up), as at the start.
void reset_window();

}  // namespace views
