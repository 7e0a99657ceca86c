// Files as descriptors: opening for reading, reading, writing, and the
// controlling terminal /dev/tty.
#include "host/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/posix/posix.h"

namespace host {

using posix::fd_of;
using posix::file_of;

namespace {

constexpr const char* controlling_terminal = "/dev/tty";

}  // namespace

file standard_input() { return file_of(STDIN_FILENO); }
file standard_output() { return file_of(STDOUT_FILENO); }
file standard_error() { return file_of(STDERR_FILENO); }

file open_for_reading(const char* path, int& error) {
    int fd;
    // A signal that interrupts the open only restarts it; error is set on failure alone.
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = errno;
        return {};
    }
    // A folder is not a file that DOS could open.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        // Taken before close, which may change errno. When fstat itself fails, info is still all
        // zero, so the folder test is false and errno is kept.
        error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        return {};
    }
    return file_of(fd);
}

file open_controlling_terminal(access how, int& error) {
    if (how == access::read) return open_for_reading(controlling_terminal, error);
    const int fd = ::open(controlling_terminal, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) error = errno;
    return fd < 0 ? file{} : file_of(fd);
}

void close(file& f) {
    // Descriptors 0 to 2 stay open, so no later open can take a standard stream's number; the
    // caller's handle is emptied either way.
    if (fd_of(f) > STDERR_FILENO) ::close(fd_of(f));
    f = {};
}

// One system read: it may bring fewer bytes than size, and 0 means the end. An interruption goes
// back to the caller, whereas write_all retries.
long read(file f, void* buffer, std::size_t size) {
    if (!f.is_open()) return read_failed;
    const ssize_t n = ::read(fd_of(f), buffer, size);
    if (n < 0) return errno == EINTR ? read_interrupted : read_failed;
    return static_cast<long>(n);
}

bool is_terminal(file f) { return f.is_open() && ::isatty(fd_of(f)) != 0; }

bool file_exists(const char* path) {
    struct stat info {};
    // stat follows links, so a link to nothing counts as missing, while a device or pipe counts as
    // existing.
    return path != nullptr && ::stat(path, &info) == 0 && !S_ISDIR(info.st_mode);
}

int write_all(file f, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_of(f), bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // After a short write the rest follows: with 10 bytes and n = 4, the next write starts at
        // byte 4 with 6 left.
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace host
