/*
 * Loops over write(2) until no bytes remain; a size of 0 makes no call.
 */
#include "platform/posix_io.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

int write_all(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            // EINTR means nothing was written, so bytes and size still hold.
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace platform
