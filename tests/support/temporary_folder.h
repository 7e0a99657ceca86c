// Folders for the files a test or a benchmark makes: each made fresh in the
// temporary folder and removed with everything it holds.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace support {

// A new folder TMPDIR/PREFIX-XXXXXX (TMPDIR unset or empty: /tmp), made by
// mkdtemp, so that it is no one else's. Throws when none can be made.
inline std::string make_temporary_folder(const std::string& prefix) {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string pattern = (tmpdir != nullptr && *tmpdir != '\0' ? std::string(tmpdir) : "/tmp") +
                          "/" + prefix + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr)
        throw std::runtime_error("no temporary folder: mkdtemp failed for " + pattern);
    return name.data();
}

// Gives the owner every right on folder and the folders below it (links not
// followed), so that what a test made read-only can be removed.
inline void open_to_owner(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (fs::directory_iterator entry(folder, ignored), end; entry != end; entry.increment(ignored))
        if (entry->symlink_status(ignored).type() == fs::file_type::directory)
            open_to_owner(entry->path());
}

// Removes path and everything below it; links are removed, never followed.
// Returns "" when it is gone, or the reason it is not.
inline std::string remove_folder(const std::string& path) {
    std::error_code error;
    std::filesystem::remove_all(path, error);
    if (error) {
        open_to_owner(path);
        error.clear();
        std::filesystem::remove_all(path, error);
    }
    return error ? error.message() : "";
}

}  // namespace support
