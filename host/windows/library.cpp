// Libraries through the system's loader.
#include "host/library.h"

#include <string>

#include "host/windows/win32.h"

namespace host {

const char* sdl2_library_file() { return "SDL2.dll"; }

// A failed load is not reported here; the returned library then holds a null handle.
library load_library(const char* file) {
    return {reinterpret_cast<void*>(::LoadLibraryW(win32::wide(file).c_str()))};
}

// Null means either an unloaded library or a name it does not export.
void* library_function(library lib, const char* name) {
    if (!lib.is_loaded()) return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(lib.handle), name));
}

}  // namespace host
