// The outputs' files on Windows, written as an editor saves a file there.
//
// At the start of the run the path is opened for writing, nothing
// truncated, so that the system's checks apply (a read-only file, a folder,
// a file another program holds without sharing) and a file that turns out
// to be an input, a standard stream's file or another output is refused
// untouched; files are told apart by their volume and file id, which also
// see a second name (a hard link) of the same file. Once the content
// is whole, what the path names decides how it goes there:
//   - a device or a pipe: written straight, as it comes;
//   - an existing file with one name: a new file is made beside it and put
//     in its place by ReplaceFileW, which keeps the old file's attributes,
//     security and creation time; where that cannot be (a second name, a
//     folder that may not be written) the content is gathered in memory and
//     written into the file itself;
//   - nothing yet: a new file in the path's folder, moved into place.
// A new file is delete-pending from the moment it is made until its content
// is put in place, so that it goes with the process however the process
// ends, killed included; its name is recorded too, for the control handler.
// Paths are made absolute first, as ReplaceFileW and MoveFileExW need.
#define _CRT_RAND_S  // rand_s, the system's random numbers, for the new files' names
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "host/files.h"
#include "host/internal.h"
#include "host/windows/win32.h"

namespace host {

using win32::exits;

void win32::remove_temporaries() {
    for (auto& t : exits.temporaries) {
        if (::InterlockedExchange(&t.armed, 0) != 0) ::DeleteFileW(t.path);
    }
}

namespace {

using win32::exits_locked;

struct output_file {
    std::string path = {};  // as last looked up
    bool opened = false;    // the path has been looked up
    // What the path named at the start: the file opened for writing (never
    // truncated before the content is whole), or none with new_file set.
    HANDLE target = INVALID_HANDLE_VALUE;
    bool new_file = false;
    std::wstring full_path = {};    // the path made absolute
    int error = 0;                  // errno of the first step that failed
    const char* problem = nullptr;  // or a failure that has no errno
    // While it is written: where the content goes (the target itself or a
    // new file beside it), or the content gathered in memory for the
    // target.
    HANDLE content = INVALID_HANDLE_VALUE;
    bool content_is_new_file = false;
    bool in_memory = false;
    std::string gathered = {};
    std::size_t slot = 0;
};

body::output_slots<output_file> slots;

constexpr char trailing_slash_problem[] = "the name ends in '/', which only a folder's name may";

void close_handle(HANDLE& h) {
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
}

// A file as the system tells it apart: its volume and its 128-bit file id
// (FileIdInfo, which ReFS needs as well as NTFS). A volume of 0 is one the
// system does not know for the handle (wine gives it for the standard
// handles it wraps): the ids decide alone then, so that such a file is
// still refused rather than overwritten.
struct identity {
    ULONGLONG volume = 0;
    FILE_ID_128 id{};
    bool operator==(const identity& other) const {
        return std::memcmp(&id, &other.id, sizeof id) == 0 &&
               (volume == other.volume || volume == 0 || other.volume == 0);
    }
};

// The file on a disk a handle is open on, and how many names it has;
// false for anything else (a device, a pipe, a console, a folder).
bool regular_file(HANDLE h, identity& file, DWORD* names = nullptr) {
    FILE_ID_INFO id_info{};
    FILE_STANDARD_INFO standard{};
    if (h == INVALID_HANDLE_VALUE || h == nullptr || ::GetFileType(h) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandleEx(h, FileIdInfo, &id_info, sizeof id_info) ||
        !::GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard) ||
        standard.Directory)
        return false;
    file.volume = id_info.VolumeSerialNumber;
    file.id = id_info.FileId;
    if (names != nullptr) *names = standard.NumberOfLinks;
    return true;
}

std::wstring absolute(const std::wstring& path) {
    const DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring full(n, L'\0');
    const DWORD written = ::GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
    full.resize(written < n ? written : 0);
    return full.empty() ? path : full;
}

// The folder part of an absolute path, with its separator.
std::wstring folder_of(const std::wstring& full) {
    const std::size_t at = full.find_last_of(L"\\/");
    return at == std::wstring::npos ? std::wstring() : full.substr(0, at + 1);
}

void open_output(output_file& out) {
    out.opened = true;
    if (out.path.back() == '/' || out.path.back() == '\\') {
        out.problem = trailing_slash_problem;
        return;
    }
    out.full_path = absolute(win32::wide(out.path));
    if (win32::is_folder(out.full_path.c_str())) {
        out.error = EISDIR;
        return;
    }
    out.target = ::CreateFileW(out.full_path.c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out.target != INVALID_HANDLE_VALUE) return;
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) {
        out.error = win32::errno_of(error);
        return;
    }
    // Nothing there yet: a new file, in a folder that is there.
    out.new_file = true;
}

// ------------------------------------------------------- new files

void temporary_name(wchar_t* name) {
    constexpr wchar_t letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::memcpy(name, L".kurvo-", 7 * sizeof(wchar_t));
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    unsigned long long mix = static_cast<unsigned long long>(now.QuadPart) ^
                             (static_cast<unsigned long long>(::GetCurrentProcessId()) << 20);
    for (int i = 0; i < 6; ++i) {
        unsigned int random = 0;
        if (::rand_s(&random) != 0) random = static_cast<unsigned int>(mix >> (5 * i));
        name[7 + i] = letters[random % 62];
    }
    name[13] = L'\0';
}

bool set_delete_pending(HANDLE h, bool pending) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = pending ? TRUE : FALSE;
    return ::SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition) !=
           0;
}

// Makes the new file beside the target, delete-pending at once, with its
// name recorded before it exists and forgotten once it is gone.
bool make_temporary(output_file& out) {
    const std::wstring folder = folder_of(out.full_path);
    auto& record = exits.temporaries[out.slot];
    if (folder.size() + 14 > sizeof record.path / sizeof *record.path) {
        out.error = ENAMETOOLONG;
        return false;
    }
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        exits_locked locked;
        std::memcpy(record.path, folder.c_str(), folder.size() * sizeof(wchar_t));
        temporary_name(record.path + folder.size());
        record.armed = 1;
        const HANDLE h = ::CreateFileW(record.path, GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                                       nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            if (!set_delete_pending(h, true)) {
                out.error = win32::last_errno();
                ::CloseHandle(h);
                ::DeleteFileW(record.path);
                record.armed = 0;
                return false;
            }
            out.content = h;
            out.content_is_new_file = true;
            return true;
        }
        record.armed = 0;
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            out.error = win32::errno_of(error);
            return false;
        }
    }
    out.error = EEXIST;
    return false;
}

// The new file goes unless it was put in place: closing it removes it, as
// it is delete-pending.
void drop_temporary(output_file& out) {
    if (!out.content_is_new_file) return;
    exits_locked locked;
    close_handle(out.content);
    auto& record = exits.temporaries[out.slot];
    if (::InterlockedExchange(&record.armed, 0) != 0) ::DeleteFileW(record.path);
    out.content_is_new_file = false;
}

void let_go(output_file& out) {
    drop_temporary(out);
    if (out.content != out.target) close_handle(out.content);
    out.content = INVALID_HANDLE_VALUE;
    close_handle(out.target);
    out.gathered.clear();
    out.in_memory = out.new_file = out.opened = false;
}

// ------------------------------------------------------------ writing

int write_handle(HANDLE h, const char* bytes, std::size_t size) {
    return write_all(win32::file_of(h), bytes, size);
}

// Writes the content into the file itself, from its start. The file is
// locked first (LockFileEx over all of it, waited for: another run writing
// it in place finishes first, and no reader sees it meanwhile), so that the
// file is always one run's whole output. The room for the content is taken
// next, so that a full disk stops the write before any old byte is
// overwritten: the file is then as it was. From the first byte written to
// the file's new end the end of the run is held back (exits_locked): a
// Ctrl-C or a closed console meanwhile ends the run once the file holds
// the whole new content. The lock goes with the write.
int write_in_place(HANDLE target, const std::string& content) {
    OVERLAPPED whole{};
    // A file system without locks is written without one, as editors do.
    const bool locked =
        ::LockFileEx(target, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole);
    int error = 0;
    FILE_ALLOCATION_INFO room{};
    room.AllocationSize.QuadPart = static_cast<LONGLONG>(content.size());
    if (!::SetFileInformationByHandle(target, FileAllocationInfo, &room, sizeof room)) {
        const DWORD failure = ::GetLastError();
        if (failure == ERROR_DISK_FULL || failure == ERROR_HANDLE_DISK_FULL) error = ENOSPC;
    }
    if (error == 0) {
        exits_locked held;
        LARGE_INTEGER start{};
        if (!::SetFilePointerEx(target, start, nullptr, FILE_BEGIN)) error = win32::last_errno();
        std::size_t piece = 0;
        for (std::size_t at = 0; error == 0 && at < content.size(); at += body::in_place_piece) {
            const std::size_t n = std::min(body::in_place_piece, content.size() - at);
            error = write_handle(target, content.data() + at, n);
            if (error == 0 && body::after_in_place_piece != nullptr)
                body::after_in_place_piece(piece++);
        }
        if (error == 0 && !::SetEndOfFile(target)) error = win32::last_errno();
    }
    if (locked) ::UnlockFileEx(target, 0, MAXDWORD, MAXDWORD, &whole);
    return error;
}

// The whole content of the new file, read back for an existing target that
// may not be replaced by another file; false when it could not all be read.
bool read_back(HANDLE h, std::string& content) {
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(h, start, nullptr, FILE_BEGIN)) return false;
    char chunk[65536];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(h, chunk, sizeof chunk, &n, nullptr)) return false;
        if (n == 0) return true;
        content.append(chunk, n);
    }
}

// Puts the new file in place: no longer delete-pending, closed, then moved
// onto the target (or into its place), with the end of the run held back
// meanwhile. Where the target cannot be replaced by another file, the
// content is written into it; when the content could not be read back
// whole, the target is left as it was and the failure reported.
int put_in_place(output_file& out) {
    std::string content;
    bool read_whole = false;
    int error = 0;
    {
        exits_locked locked;
        auto& record = exits.temporaries[out.slot];
        if (!out.new_file) read_whole = read_back(out.content, content);
        if (!set_delete_pending(out.content, false)) return win32::last_errno();
        close_handle(out.content);
        out.content_is_new_file = false;
        BOOL moved;
        if (out.new_file) {
            moved = ::MoveFileExW(record.path, out.full_path.c_str(), MOVEFILE_REPLACE_EXISTING);
        } else {
            close_handle(out.target);
            moved = ::ReplaceFileW(out.full_path.c_str(), record.path, nullptr,
                                   REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                                   nullptr, nullptr);
        }
        if (moved) {
            record.armed = 0;
            return 0;
        }
        error = win32::last_errno();
        ::DeleteFileW(record.path);
        record.armed = 0;
        if (out.new_file || !read_whole) return error;
    }
    const HANDLE target = ::CreateFileW(out.full_path.c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (target == INVALID_HANDLE_VALUE) return error;
    const int in_place = write_in_place(target, content);
    ::CloseHandle(target);
    return in_place;
}

}  // namespace

void body::look_up_output(std::size_t slot, const std::string& path) {
    output_file& out = slots.file_in(slot);
    out.path = path;
    open_output(out);
}

bool body::output_looked_up(std::size_t slot) { return slots.files[slot].opened; }

// Two outputs are one file when they name the same file, or the same new
// name (names compared as Windows compares them, without regard to case).
// What two writers share is only ever a file here: a pipe's name opens an
// instance of the pipe of its own, so that no output is the pipe behind a
// standard stream or another output's pipe, and a socket has no name that
// opens it.
body::shared_stream body::same_output(std::size_t a_slot, std::size_t b_slot) {
    const output_file& a = slots.files[a_slot];
    const output_file& b = slots.files[b_slot];
    identity ia, ib;
    const bool a_named = regular_file(a.target, ia);
    const bool b_named = regular_file(b.target, ib);
    if (a_named || b_named)
        return a_named && b_named && ia == ib ? shared_stream::file : shared_stream::none;
    const bool same_name =
        a.new_file && b.new_file &&
        ::CompareStringOrdinal(a.full_path.c_str(), static_cast<int>(a.full_path.size()),
                               b.full_path.c_str(), static_cast<int>(b.full_path.size()),
                               TRUE) == CSTR_EQUAL;
    return same_name ? shared_stream::file : shared_stream::none;
}

bool body::output_is_file(std::size_t slot, file f) {
    identity input, file;
    return regular_file(win32::handle_of(f), input) &&
           regular_file(slots.files[slot].target, file) && file == input;
}

// Only a file is shared with a standard stream, as with another output
// (same_output says why).
body::shared_stream body::output_shares_stream(std::size_t slot, file standard) {
    return output_is_file(slot, standard) ? shared_stream::file : shared_stream::none;
}

// No file is made as the run starts: a name where nothing is yet gets its
// file when the content is whole.
bool body::output_made_file(std::size_t, file) { return false; }

void body::begin_output(std::size_t slot) {
    output_file& out = slots.file_in(slot);
    if (out.error != 0 || out.problem != nullptr) return;
    if (out.new_file) {
        make_temporary(out);
        return;
    }
    identity id;
    DWORD names = 0;
    if (!regular_file(out.target, id, &names)) {
        out.content = out.target;  // a device or a pipe
        return;
    }
    if (names == 1 && make_temporary(out)) return;
    out.error = 0;
    out.in_memory = true;
}

bool body::output_receiving(std::size_t slot) {
    return slots.files[slot].content != INVALID_HANDLE_VALUE || slots.files[slot].in_memory;
}

void body::append_output(std::size_t slot, const char* bytes, std::size_t size) {
    output_file& out = slots.files[slot];
    if (out.error != 0) return;
    if (out.in_memory)
        out.gathered.append(bytes, size);
    else if (out.content != INVALID_HANDLE_VALUE)
        out.error = write_handle(out.content, bytes, size);
}

body::output_failure body::finish_output(std::size_t slot) {
    output_file& out = slots.file_in(slot);
    if (out.content_is_new_file) {
        if (out.error == 0) out.error = put_in_place(out);
    } else if (out.in_memory) {
        if (out.error == 0) out.error = write_in_place(out.target, out.gathered);
    } else if (out.content != INVALID_HANDLE_VALUE) {
        if (!::CloseHandle(out.content) && out.error == 0) out.error = win32::last_errno();
        out.content = out.target = INVALID_HANDLE_VALUE;
    }
    let_go(out);
    const output_failure failure{out.error, out.problem};
    out.error = 0;
    out.problem = nullptr;
    return failure;
}

void body::set_output_problem(std::size_t slot, const char* problem) {
    slots.files[slot].problem = problem;
}

void body::let_go_output(std::size_t slot) { let_go(slots.file_in(slot)); }

void body::set_output_aside(std::size_t slot) { slots.put_aside(slot); }

void body::bring_output_back(std::size_t slot) { slots.bring_back(slot); }

}  // namespace host
