// The process as it arrives: its environment, its arguments and its standard
// descriptors; the system's words for an errno value.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "host/internal.h"
#include "host/messages.h"
#include "host/process.h"

extern char** environ;

namespace host {

std::span<const char* const> environment() {
    std::size_t count = 0;
    while (environ != nullptr && environ[count] != nullptr) ++count;
    return {environ, count};
}

const char* environment_variable(const char* name) { return std::getenv(name); }

// The system hands the arguments over as the shell split them, in the
// encoding the user typed them in.
program_arguments arguments(int argc, char** argv) { return {argc, argv}; }

const char* error_text(int error) { return std::strerror(error); }

void body::open_standard_descriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free number is this one, the ones below being open.
        const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

}  // namespace host
