// Libraries loaded while the program runs, when it first needs them.
#pragma once

namespace host {

// A loaded library; it stays loaded for the rest of the run.
struct library {
    void* handle = nullptr;
    bool is_loaded() const { return handle != nullptr; }
};

// The name of SDL2's library file on this host (libSDL2-2.0.so.0), which
// the window view loads when it first shows a window.
const char* sdl2_library_file();

// Loads the library file, resolving all its symbols now; not loaded when it
// cannot be.
library load_library(const char* file);

// The address of the function of that name in the library; nullptr when it
// has none.
void* library_function(library lib, const char* name);

}  // namespace host
