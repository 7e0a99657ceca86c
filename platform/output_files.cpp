// The snapshot (the graphics screen as a PNG file) and the transcript (every
// console byte), each written completely or not at all.
#include <bit>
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

// The bytes at p as a word with p[0] in its lowest byte.
template <typename word>
word gather(const uint8_t* p) {
    word w = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&w, p, sizeof w);
    } else {
        for (int i = static_cast<int>(sizeof w) - 1; i >= 0; --i) w = static_cast<word>((w << 8) | p[i]);
    }
    return w;
}

// Packs one row of palette indices into PNG's small pixels, leftmost pixel
// in the high bits. Eight 1-bit indices are gathered into a word, one per
// byte, and one multiplication moves index i to bit 63 - i; four 2-bit
// indices likewise land at bits 31-30, 29-28, 27-26 and 25-24. The shifted
// copies that are not wanted fall on other bits and never overlap, so no
// carry disturbs the byte taken out.
void pack_row(const uint8_t* index, int width, int bit_depth, uint8_t* out) {
    if (bit_depth == 1) {
        for (int x = 0; x < width; x += 8) {
            uint64_t eight = gather<uint64_t>(index + x) & 0x0101010101010101u;
            *out++ = static_cast<uint8_t>((eight * 0x8040201008040201u) >> 56);
        }
    } else {
        for (int x = 0; x < width; x += 4) {
            uint64_t four = gather<uint32_t>(index + x) & 0x03030303u;
            *out++ = static_cast<uint8_t>((four * 0x40100401u) >> 24);
        }
    }
}

uint8_t packed_rows[200 * 80];

}  // namespace

// The palette index of every pixel is its value in video memory; rows are
// packed at 2 bits (modes 4, 5) or 1 bit (mode 6) a pixel.
void write_snapshot() {
    screen_image screen = current_screen();
    if (screen.width == 0) return;
    int bit_depth = screen.colors == 4 ? 2 : 1;
    const uint8_t* rows[200];
    for (int y = 0; y < 200; ++y) {
        uint8_t* row = packed_rows + y * 80;
        pack_row(screen.index.data() + static_cast<std::size_t>(y * screen.width), screen.width,
                 bit_depth, row);
        rows[y] = row;
    }
    png_bytes file;
    if (!encode_indexed_png(screen.width, 200, bit_depth, screen.palette, screen.colors, rows, false,
                            file)) {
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
