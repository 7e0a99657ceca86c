// The snapshot (the graphics screen as a PNG file) and the transcript (every
// console byte), each written completely or not at all.
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/machine.h"
#include "platform/png_writer.h"
#include "platform/view.h"

namespace platform {

namespace {

// Writes the bytes into a new file beside path and renames it into place.
// Returns 0, or the errno of the step that failed (the new file is removed).
int write_file_atomically(const std::string& path, const void* data, std::size_t size) {
    std::string temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return errno;
    mode_t mask = ::umask(0);
    ::umask(mask);
    // The new file gets the permissions a newly created file would have; a
    // file system that keeps none is no reason to give up.
    (void)::fchmod(fd, 0666 & ~mask);
    int error = 0;
    const char* bytes = static_cast<const char*>(data);
    while (error == 0 && size > 0) {
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno != EINTR) error = errno;
            continue;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(temp.c_str());
    return error;
}

void report_failure(const char* what, const std::string& path, const char* reason) {
    std::string message = "kurvo: cannot write ";
    message += what;
    message += ' ';
    message += path;
    message += ": ";
    message += reason;
    message += '\n';
    write_error(message);
    machine.file_write_failed = true;
}

}  // namespace

// Video memory already holds every pixel as its palette index, packed as
// PNG packs it: four pixels a byte, leftmost in bits 7-6, in modes 4 and 5;
// eight, leftmost in bit 7, in mode 6. So the rows go to the encoder as
// they are, 80 bytes each at the row's interlaced offset.
void write_snapshot() {
    if (!graphics_mode()) return;
    int colors = 0;
    const std::array<rgb, 4> palette = mode_palette(machine.mode, &colors);
    const int width = machine.mode == 6 ? 640 : 320;
    const uint8_t* rows[200];
    for (int y = 0; y < 200; ++y) rows[y] = machine.video_memory + row_offset(y);
    png_bytes file;
    if (!encode_indexed_png(width, 200, colors == 4 ? 2 : 1, palette, colors, rows, false, file)) {
        report_failure("snapshot", machine.snapshot_path, "cannot encode the picture");
        return;
    }
    int error = write_file_atomically(machine.snapshot_path, file.data.get(), file.size);
    if (error != 0) report_failure("snapshot", machine.snapshot_path, std::strerror(error));
}

void write_transcript() {
    int error = write_file_atomically(machine.transcript_path, machine.transcript.data(),
                                      machine.transcript.size());
    if (error != 0) report_failure("transcript", machine.transcript_path, std::strerror(error));
}

}  // namespace platform
