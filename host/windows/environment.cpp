// The process as it arrives on Windows: its environment and its arguments
// read as UTF-16 and handed on as UTF-8, its standard handles in binary,
// Win32 errors as errno values and the words for them.
#include "host/windows/win32.h"  // windows.h before the other system headers

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/internal.h"
#include "host/messages.h"
#include "host/process.h"

namespace host {

std::wstring win32::wide(std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), n);
    return out;
}

std::string win32::utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}

int win32::errno_of(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CANNOT_MAKE:
        return EACCES;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
        return EPIPE;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
        return ENAMETOOLONG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_CANT_RESOLVE_FILENAME:
        return ELOOP;
    case ERROR_FILE_TOO_LARGE:
        return EFBIG;
    case ERROR_BUSY:
    case ERROR_PATH_BUSY:
        return EBUSY;
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
        return ENXIO;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    default:
        return EIO;
    }
}

// The words of the C library of Linux, for the errno values the mapping
// gives and the ones the program names itself; any other value in the
// words of this system's library.
const char* error_text(int error) {
    struct reason {
        int error;
        const char* text;
    };
    static constexpr reason reasons[] = {
        {EPERM, "Operation not permitted"},
        {ENOENT, "No such file or directory"},
        {EINTR, "Interrupted system call"},
        {EIO, "Input/output error"},
        {ENXIO, "No such device or address"},
        {EBADF, "Bad file descriptor"},
        {EAGAIN, "Resource temporarily unavailable"},
        {ENOMEM, "Cannot allocate memory"},
        {EACCES, "Permission denied"},
        {EBUSY, "Device or resource busy"},
        {EEXIST, "File exists"},
        {EXDEV, "Invalid cross-device link"},
        {ENOTDIR, "Not a directory"},
        {EISDIR, "Is a directory"},
        {EINVAL, "Invalid argument"},
        {EMFILE, "Too many open files"},
        {EFBIG, "File too large"},
        {ENOSPC, "No space left on device"},
        {EROFS, "Read-only file system"},
        {EPIPE, "Broken pipe"},
        {ENAMETOOLONG, "File name too long"},
        {ENOTEMPTY, "Directory not empty"},
        {ELOOP, "Too many levels of symbolic links"},
    };
    for (const reason& r : reasons)
        if (r.error == error) return r.text;
    return std::strerror(error);
}

namespace {

// The environment and the arguments as UTF-8; the arguments last as long
// as the process, the environment's texts until it is read again.
struct utf8_process {
    bool read = false;
    std::vector<std::string> entries;
    std::vector<const char*> entry_texts;
    std::vector<std::string> words;
    std::vector<char*> word_texts;
};

utf8_process process;

// Read again at the start of each run (environment()), so that a run sees
// what the process has set since.
void read_environment() {
    process.read = true;
    process.entries.clear();
    process.entry_texts.clear();
    wchar_t* block = ::GetEnvironmentStringsW();
    if (block != nullptr) {
        for (const wchar_t* at = block; *at != L'\0'; at += std::wcslen(at) + 1) {
            // The hidden entries "=C:=C:\..." keep each drive's current
            // folder for cmd.exe; they are no variables.
            if (at[0] == L'=') continue;
            process.entries.push_back(win32::utf8(at));
        }
        ::FreeEnvironmentStringsW(block);
    }
    for (const std::string& e : process.entries) process.entry_texts.push_back(e.c_str());
}

}  // namespace

std::span<const char* const> environment() {
    read_environment();
    return {process.entry_texts.data(), process.entry_texts.size()};
}

// Names are compared without regard to case, as Windows compares them.
const char* environment_variable(const char* name) {
    if (!process.read) read_environment();
    const std::size_t length = std::strlen(name);
    for (const std::string& e : process.entries) {
        if (e.size() <= length || e[length] != '=') continue;
        bool same = true;
        for (std::size_t i = 0; same && i < length; ++i) {
            const auto a = static_cast<unsigned char>(e[i]);
            const auto b = static_cast<unsigned char>(name[i]);
            same = (a >= 'a' && a <= 'z' ? a - 32 : a) == (b >= 'a' && b <= 'z' ? b - 32 : b);
        }
        if (same) return e.c_str() + length + 1;
    }
    return nullptr;
}

// main's argv is in the ANSI code page: the words are split again from the
// command line in UTF-16, as the C runtime splits them, when argv holds the
// process's own words (each the ANSI form of its word; a caller's own words
// are taken as they are).
program_arguments arguments(int argc, char** argv) {
    if (process.word_texts.empty()) {
        int count = 0;
        wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
        if (words == nullptr) return {argc, argv};
        bool own = count == argc;
        for (int i = 0; own && i < count; ++i) {
            char ansi[32768];
            const int n =
                ::WideCharToMultiByte(CP_ACP, 0, words[i], -1, ansi, sizeof ansi, nullptr, nullptr);
            own = n > 0 && std::strcmp(ansi, argv[i]) == 0;
        }
        if (own) {
            for (int i = 0; i < count; ++i) process.words.push_back(win32::utf8(words[i]));
            for (std::string& w : process.words) process.word_texts.push_back(w.data());
            process.word_texts.push_back(nullptr);
        }
        ::LocalFree(words);
        if (!own) return {argc, argv};
    }
    return {static_cast<int>(process.word_texts.size()) - 1, process.word_texts.data()};
}

// A standard handle the process arrived without is the null device; the C
// runtime's descriptors 0, 1 and 2 are in binary, so that no LF of a
// picture or a transcript becomes CR LF.
void body::open_standard_descriptors() {
    constexpr DWORD streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (DWORD stream : streams) {
        const HANDLE h = ::GetStdHandle(stream);
        if (h != nullptr && h != INVALID_HANDLE_VALUE) continue;
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        const HANDLE null =
            ::CreateFileW(L"NUL", stream == STD_INPUT_HANDLE ? GENERIC_READ : GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (null != INVALID_HANDLE_VALUE) ::SetStdHandle(stream, null);
    }
    for (int fd = 0; fd <= 2; ++fd) ::_setmode(fd, _O_BINARY);
}

}  // namespace host
