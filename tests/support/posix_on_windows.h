// The few POSIX calls the tests use to set up what they run, for the
// Windows build of the tests (included before every test source there):
// the environment through the C runtime, which changes the process's own
// block, and folders made as mkdir and mkdtemp make them.
#pragma once

#ifdef _WIN32

#include <direct.h>
#include <stdlib.h>
#include <windows.h>
// Left over from 16-bit Windows: words the tests use as names.
#undef near
#undef far

#include <cerrno>
#include <cstring>
#include <random>
#include <string>

// Both the system's block (which the host reads) and the C runtime's copy
// (getenv) change; the runtime's cannot hold an empty value. A value longer
// than the system's limit of 32767 characters is refused, as there.
inline int setenv(const char* name, const char* value, int overwrite) {
    if (std::strlen(value) > 32767) {
        errno = EINVAL;
        return -1;
    }
    if (overwrite == 0 && std::getenv(name) != nullptr) return 0;
    std::string entry = std::string(name) + "=" + value;
    if (*value != '\0') ::_putenv(entry.c_str());
    return ::SetEnvironmentVariableA(name, value) ? 0 : -1;
}

inline int unsetenv(const char* name) {
    ::_putenv((std::string(name) + "=").c_str());
    return ::SetEnvironmentVariableA(name, nullptr) ? 0 : -1;
}

// A folder's mode bits have no meaning there.
inline int mkdir(const char* path, int) { return ::_mkdir(path); }

inline char* mkdtemp(char* pattern) {
    const std::size_t length = std::strlen(pattern);
    if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return nullptr;
    }
    constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = length - 6; i < length; ++i) pattern[i] = letters[random() % 36];
        if (::_mkdir(pattern) == 0) return pattern;
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

#endif
