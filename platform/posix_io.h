// Writing to a file descriptor, the one way every part of the program does.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// Writes all size bytes to fd, going on after a signal interrupts a write
// and after a short write. Returns 0, or the errno of the write that failed
// (the bytes before it have been written); the caller decides what a
// failure means where it writes.
int write_all(int fd, const void* data, std::size_t size);
inline int write_all(int fd, std::string_view text) {
    return write_all(fd, text.data(), text.size());
}

}  // namespace platform
