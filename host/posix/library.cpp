// Shared libraries through the dynamic loader.
#include "host/library.h"

#include <dlfcn.h>

namespace host {

const char* sdl2_library_file() { return "libSDL2-2.0.so.0"; }

library load_library(const char* file) { return {::dlopen(file, RTLD_NOW | RTLD_LOCAL)}; }

void* library_function(library lib, const char* name) {
    return lib.is_loaded() ? ::dlsym(lib.handle, name) : nullptr;
}

}  // namespace host
