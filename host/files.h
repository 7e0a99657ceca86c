// The host's files: the standard streams, files opened for reading, the
// controlling terminal, and the one way every part of the program writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace host {

// An open file of the host, or none. The handle is the body's own (a file
// descriptor on POSIX); the program only hands it back.
struct file {
    std::intptr_t handle = -1;
    bool is_open() const { return handle >= 0; }
    bool operator==(const file&) const = default;
};

// The standard streams as the process has them (start_process opens the
// ones that arrived closed on the null device).
file standard_input();
file standard_output();
file standard_error();

// Opens a file for reading; a closed file and the reason in error (the
// system's errno value) when it cannot be. A folder is not opened (EISDIR).
file open_for_reading(const char* path, int& error);

// The process's controlling terminal, opened for reading or for reading and
// writing; a closed file and ENXIO (or the reason it failed) when the
// process has none.
enum class access : uint8_t { read, read_write };
file open_controlling_terminal(access how, int& error);

// Closes f and makes it a closed file. The standard streams stay open.
void close(file& f);

// Reads at most size bytes into buffer: the count, 0 at the end of the
// file, read_failed on an error, read_interrupted when a signal cut the
// read short before anything arrived (the caller decides whether to try
// again).
constexpr long read_failed = -1;
constexpr long read_interrupted = -2;
long read(file f, void* buffer, std::size_t size);

// True when f is a terminal, where a person types what it reads.
bool is_terminal(file f);

// True when a file of that name exists and is not a folder; nothing is
// opened (a named pipe does not block).
bool file_exists(const char* path);

// Writes all size bytes to f, going on after a signal interrupts a write
// and after a short write. Returns 0, or the errno of the write that failed
// (the bytes before it have been written); the caller decides what a
// failure means where it writes. Safe in a signal handler.
int write_all(file f, const void* data, std::size_t size);
inline int write_all(file f, std::string_view text) {
    return write_all(f, text.data(), text.size());
}

}  // namespace host
