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
#include "platform/posix_io.h"
#include "platform/snapshot.h"

namespace platform {

namespace {

void open_output(const std::string& path, output_file& out) {
    out = output_file{};
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        out.target = path;
        out.fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (out.fd < 0) out.error = errno;
        return;
    }
    // A link names the file it points to (which may not exist yet): the new
    // file goes beside that one, so that the rename replaces the file and
    // keeps the link.
    out.target = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat link;
        if (::lstat(out.target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
        char to[4096];
        ssize_t n = ::readlink(out.target.c_str(), to, sizeof to - 1);
        if (n <= 0) break;
        to[n] = '\0';
        std::size_t slash = out.target.rfind('/');
        out.target = to[0] == '/' || slash == std::string::npos
                         ? std::string(to)
                         : out.target.substr(0, slash + 1) + to;
    }
    out.temp = out.target + ".XXXXXX";
    out.fd = ::mkstemp(out.temp.data());
    if (out.fd < 0) {
        out.error = errno;
        out.temp.clear();
        return;
    }
    mode_t mask = ::umask(0);
    ::umask(mask);
    // The new file gets the permissions a newly created file would have; a
    // file system that keeps none is no reason to give up.
    (void)::fchmod(out.fd, 0666 & ~mask);
}

void append_output(output_file& out, const char* bytes, std::size_t size) {
    if (out.error == 0 && out.fd >= 0) out.error = write_all(out.fd, bytes, size);
}

// Closes the file and puts it into place; returns 0 or the first errno.
int close_output(output_file& out) {
    if (out.fd >= 0 && ::close(out.fd) != 0 && out.error == 0) out.error = errno;
    out.fd = -1;
    if (!out.temp.empty()) {
        if (out.error == 0 && ::rename(out.temp.c_str(), out.target.c_str()) != 0)
            out.error = errno;
        if (out.error != 0) ::unlink(out.temp.c_str());
        out.temp.clear();
    }
    return out.error;
}

int write_file_whole(const std::string& path, const void* data, std::size_t size) {
    output_file out;
    open_output(path, out);
    append_output(out, static_cast<const char*>(data), size);
    return close_output(out);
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

// The transcript grows with the console output, which a long label at every
// point can make large: it is written out as it comes, in pieces of this size.
constexpr std::size_t transcript_piece = 64 * 1024;
// The new transcript file's name is kept for a signal that ends the program
// before it is put into place (unlink is safe in a signal handler).
void remove_unfinished_transcript() {
    if (signals.transcript_temp[0] != '\0') ::unlink(signals.transcript_temp);
    signals.transcript_temp[0] = '\0';
}

}  // namespace

void write_snapshot() {
    if (!graphics_mode()) return;
    png_bytes file;
    if (!encode_snapshot(machine.video_memory, machine.mode, machine.snapshot, file)) {
        report_failure("snapshot", machine.snapshot_path, "cannot encode the picture");
        return;
    }
    int error = write_file_whole(machine.snapshot_path, file.data.get(), file.size);
    if (error != 0) report_failure("snapshot", machine.snapshot_path, std::strerror(error));
}

void start_transcript() {
    machine.transcript.clear();
    open_output(machine.transcript_path, machine.transcript_file);
    signals.transcript_temp[0] = '\0';
    if (machine.transcript_file.temp.size() < sizeof signals.transcript_temp) {
        std::memcpy(signals.transcript_temp, machine.transcript_file.temp.c_str(),
                    machine.transcript_file.temp.size() + 1);
        add_terminal_restorer(remove_unfinished_transcript);
    }
}

void transcript_output(char c) {
    machine.transcript += c;
    if (machine.transcript.size() >= transcript_piece) {
        append_output(machine.transcript_file, machine.transcript.data(),
                      machine.transcript.size());
        machine.transcript.clear();
    }
}

void write_transcript() {
    append_output(machine.transcript_file, machine.transcript.data(), machine.transcript.size());
    machine.transcript.clear();
    int error = close_output(machine.transcript_file);
    signals.transcript_temp[0] = '\0';
    if (error != 0) report_failure("transcript", machine.transcript_path, std::strerror(error));
}

}  // namespace platform
