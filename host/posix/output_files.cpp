// The outputs' files on POSIX, written as a shell redirection, cp and rsync
// write files.
//
// At the start of the run the path is opened for writing by the kernel, which
// follows links and applies its own checks (link protections, permissions,
// loops), but nothing is truncated: a file that turns out to be an input or
// another output is refused untouched. What the path names decides how the
// content goes there once it is whole:
//   - a device, a pipe or a terminal: written straight, as it comes;
//   - an existing file: a new file is made beside it, in the folder the file
//     really is in (a link stays a link), given the old one's permission
//     bits, owner and group, and renamed onto it. Where a rename cannot keep
//     the file as it was (a second name, a folder that may not be written, an
//     owner the process may not give) the content is gathered in memory and
//     then written into the file itself (write_in_place);
//   - nothing yet: a new file in the path's folder, renamed into place.
// A link to a file not there yet makes that file at the start, as a
// redirection does; it is then an existing file like any other (and so
// compared with the inputs and the other outputs), and removed again unless
// its content is put in place.
// The new files' names are short (".kurvo-" and six characters), so a name
// as long as the system allows still has room beside it, and they are
// removed on every way out the program has a say in.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "host/files.h"
#include "host/internal.h"
#include "host/posix/posix.h"

namespace host {

using posix::signals;

// A record is emptied before its name is used again or its folder closed;
// unlinkat is safe in a signal handler.
void posix::remove_temporaries() {
    auto remove = [](signal_state::temporary_file& t) {
        const int folder = t.folder;
        t.folder = -1;
        if (folder >= 0) ::unlinkat(folder, t.name, 0);
    };
    for (auto& t : signals.temporaries) remove(t);
    for (auto& t : signals.made_files) remove(t);
}

namespace {

using posix::handled_signals_blocked;

// An output's file, from the start of the run, when the kernel opens what
// its path names, to the moment its content is in place.
struct output_file {
    std::string path = {};  // as last looked up
    bool opened = false;    // the path has been looked up (open_output)
    // What the path named at the start: the file opened for writing (never
    // truncated before the content is whole; made through a link to a file
    // not there yet), or -1 with the folder (O_PATH) and the name a new file
    // is to get there.
    int fd = -1;
    int folder = -1;
    std::string name = {};
    bool open_later = false;        // a pipe nobody reads yet: opened when written
    bool create_at_end = false;     // a new file in a folder that keeps names
    int error = 0;                  // errno of the first step that failed
    const char* problem = nullptr;  // or a failure that has no errno
    // While it is written: where the content goes (the target itself, a new
    // file beside it, or a memory file copied into the target at the end).
    int content = -1;
    int content_folder = -1;  // the new file's folder; -1: no new file
    std::size_t slot = 0;     // its entry in signal_state::temporaries and made_files
};

body::output_slots<output_file> slots;

constexpr char trailing_slash_problem[] = "the name ends in '/', which only a folder's name may";

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

struct identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const identity&) const = default;
};

identity identity_of(const struct stat& st) { return {st.st_dev, st.st_ino}; }

// The regular file a descriptor is open on; false for anything else.
bool regular_file(int fd, identity& id) {
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    id = identity_of(st);
    return true;
}

// The folder part and the last name of a path without a trailing slash.
void split_path(std::string_view path, std::string& folder, std::string& name) {
    const std::size_t slash = path.rfind('/');
    const std::size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
    folder.assign(slash == std::string_view::npos ? std::string_view(".")
                  : slash == 0                    ? std::string_view("/")
                                                  : path.substr(0, slash));
    name.assign(path.substr(name_start));
}

int open_folder(const std::string& folder) {
    return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// The folder a file opened by fd really is in, and its name there: the
// path's own folder and name when they name the file itself, else where the
// kernel says it opened it. False when neither can be confirmed.
bool real_location(const output_file& out, int& folder, std::string& name) {
    identity file;
    if (!regular_file(out.fd, file)) return false;
    std::string candidates[2];
    candidates[0] = out.path;
    char kernel_path[4097];
    const std::string fd_link = "/proc/self/fd/" + std::to_string(out.fd);
    const ssize_t n = ::readlink(fd_link.c_str(), kernel_path, sizeof kernel_path);
    if (n > 0 && static_cast<std::size_t>(n) < sizeof kernel_path && kernel_path[0] == '/')
        candidates[1].assign(kernel_path, static_cast<std::size_t>(n));
    for (const std::string& candidate : candidates) {
        if (candidate.empty()) continue;
        std::string folder_path;
        split_path(candidate, folder_path, name);
        folder = open_folder(folder_path);
        struct stat st;
        if (folder >= 0 && ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            identity_of(st) == file)
            return true;
        close_fd(folder);
    }
    return false;
}

// Opens the path for writing without waiting for a pipe's reader.
bool open_for_writing(output_file& out, int flags) {
    out.fd = ::open(out.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | flags, 0666);
    if (out.fd < 0) return false;
    ::fcntl(out.fd, F_SETFL, ::fcntl(out.fd, F_GETFL) & ~O_NONBLOCK);
    return true;
}

// Makes the file a link stands for through the link, with the permissions
// a new file gets, and records it by its folder and name so that a way out
// before it is written removes it. Where it cannot be found again it is
// kept, as a redirection keeps it. Returns the open's errno, or 0.
int make_through_link(output_file& out) {
    handled_signals_blocked blocked;
    if (!open_for_writing(out, O_CREAT)) return errno;
    int folder = -1;
    std::string name;
    auto& made = signals.made_files[out.slot];
    if (real_location(out, folder, name) && name.size() < sizeof made.name) {
        std::memcpy(made.name, name.c_str(), name.size() + 1);
        made.folder = folder;
    } else {
        close_fd(folder);
    }
    return 0;
}

// What the path names, looked up by the kernel. A pipe nobody reads yet
// would block the open: it is opened again when written, when a shell's
// redirection would have waited for its reader.
void open_output(output_file& out) {
    out.opened = true;
    if (out.path.back() == '/') {
        out.problem = trailing_slash_problem;
        return;
    }
    if (open_for_writing(out, 0)) return;
    if (errno == ENXIO) {
        out.open_later = true;
        return;
    }
    if (errno != ENOENT) {
        out.error = errno;
        return;
    }
    // Nothing there yet: a new file, in the folder as the kernel finds it.
    std::string folder;
    split_path(out.path, folder, out.name);
    out.folder = open_folder(folder);
    if (out.folder < 0) {
        out.error = errno;
        return;
    }
    struct stat st;
    if (::fstatat(out.folder, out.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(st.st_mode))
        return;
    close_fd(out.folder);
    out.name.clear();
    out.error = make_through_link(out);
}

// The regular file an output's new name has come to name since it was
// looked up (made through a link by another output), if any.
bool named_file(const output_file& out, identity& id) {
    struct stat st;
    if (out.folder < 0 || ::fstatat(out.folder, out.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode))
        return false;
    id = identity_of(st);
    return true;
}

// What others may write to besides the output: the regular file, pipe or
// socket it names (a device is everyone's and no one's).
body::shared_stream kind_of(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return body::shared_stream::file;
    if (S_ISFIFO(st.st_mode)) return body::shared_stream::pipe;
    if (S_ISSOCK(st.st_mode)) return body::shared_stream::socket;
    return body::shared_stream::none;
}

// The file, pipe or socket an output names: the one it opened, the one a
// pipe or socket opened later stands for (not opened yet: a pipe nobody
// reads, a socket, which is not opened as a file), or the file its new name
// has come to name.
body::shared_stream stream_of(const output_file& out, identity& id) {
    struct stat st;
    if ((out.fd >= 0 && ::fstat(out.fd, &st) == 0) ||
        (out.fd < 0 && out.open_later && ::stat(out.path.c_str(), &st) == 0)) {
        id = identity_of(st);
        return kind_of(st);
    }
    return named_file(out, id) ? body::shared_stream::file : body::shared_stream::none;
}

// ------------------------------------------------------- new files

void temporary_name(char* name, unsigned attempt) {
    constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    uint8_t random[6];
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != sizeof random) {
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const unsigned long mix = static_cast<unsigned long>(now.tv_nsec) ^
                                  (static_cast<unsigned long>(::getpid()) << 16) ^ attempt;
        for (std::size_t i = 0; i < sizeof random; ++i)
            random[i] = static_cast<uint8_t>(mix >> (8 * i));
    }
    std::memcpy(name, ".kurvo-", 7);
    for (std::size_t i = 0; i < sizeof random; ++i) name[7 + i] = letters[random[i] % 62];
    name[13] = '\0';
}

// Makes the new file in folder, with the permissions a new file gets, or
// with those, the owner and the group of the file it is to replace. The
// name is recorded before the file exists and forgotten once it is gone, so
// that a signal in between removes what there is.
bool make_temporary(output_file& out, int folder, const struct stat* replaced) {
    auto& slot = signals.temporaries[out.slot];
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        handled_signals_blocked blocked;
        temporary_name(slot.name, attempt);
        slot.folder = folder;
        const int fd = ::openat(folder, slot.name, O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                                replaced != nullptr ? 0600 : 0666);
        if (fd >= 0) {
            out.content = fd;
            out.content_folder = folder;
            break;
        }
        slot.folder = -1;
        if (errno != EEXIST) {
            if (out.error == 0) out.error = errno;
            return false;
        }
    }
    if (out.content < 0) return false;
    if (replaced == nullptr) return true;
    struct stat st;
    const bool kept = ::fstat(out.content, &st) == 0 &&
                      ((st.st_uid == replaced->st_uid && st.st_gid == replaced->st_gid) ||
                       ::fchown(out.content, replaced->st_uid, replaced->st_gid) == 0) &&
                      ::fchmod(out.content, replaced->st_mode & 0777) == 0;
    return kept;
}

// The new file is put away: removed unless it was renamed into place, and
// its folder let go.
void drop_temporary(output_file& out) {
    if (out.content_folder < 0) return;
    auto& slot = signals.temporaries[out.slot];
    {
        handled_signals_blocked blocked;
        if (slot.folder >= 0) ::unlinkat(slot.folder, slot.name, 0);
        slot.folder = -1;
    }
    close_fd(out.content);
    if (out.content_folder != out.folder) ::close(out.content_folder);
    out.content_folder = -1;
}

// The file made through a link goes, if it is still the file the output
// has open; or it stays, forgotten, once its content is in place.
void drop_made_file(output_file& out, bool keep) {
    auto& made = signals.made_files[out.slot];
    if (made.folder < 0) return;
    handled_signals_blocked blocked;
    const int folder = made.folder;
    made.folder = -1;
    identity file;
    struct stat st;
    if (!keep && regular_file(out.fd, file) &&
        ::fstatat(folder, made.name, &st, AT_SYMLINK_NOFOLLOW) == 0 && identity_of(st) == file)
        ::unlinkat(folder, made.name, 0);
    ::close(folder);
}

// Lets go of everything open of the output; a new file not in place goes,
// and so does a file made through a link and not written.
void let_go(output_file& out) {
    drop_made_file(out, false);
    drop_temporary(out);
    if (out.content != out.fd) close_fd(out.content);
    out.content = -1;
    close_fd(out.fd);
    close_fd(out.folder);
    out.name.clear();
    out.open_later = out.opened = out.create_at_end = false;
}

// A folder that takes new names but lets none be renamed or removed
// (append-only, as chattr +a makes it): a new file beside the target could
// neither be put in place nor taken away again.
bool keeps_names(int folder) {
    struct statx sx {};
    return folder >= 0 && ::statx(folder, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &sx) == 0 &&
           (sx.stx_attributes_mask & sx.stx_attributes & STATX_ATTR_APPEND) != 0;
}

// The new file of an output whose folder keeps names, made once its content
// is whole, with the permissions a new file gets, as a redirection makes it
// (a file made there meanwhile is written in place).
int create_in_folder(output_file& out) {
    do {
        out.fd =
            ::openat(out.folder, out.name.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
    } while (out.fd < 0 && errno == EINTR);
    return out.fd < 0 ? errno : 0;
}

// Gathers the content in memory, to be written into the file at the end.
bool gather_in_memory(output_file& out) {
    out.content = ::memfd_create("kurvo-output", MFD_CLOEXEC);
    if (out.content < 0 && out.error == 0) out.error = errno;
    return out.content >= 0;
}

// ------------------------------------------------------------ writing

// Copies the content into the file itself, from its start. The file is
// locked first (an advisory lock, waited for: another run writing it in
// place finishes first), so that the file is always one run's whole
// output. The room for the content is taken next, so that a full disk, a
// quota or the file-size limit stop the write before any old byte is
// overwritten: the file is then as it was. From the first byte written to
// the file's new end the signals that end the program are held back: one
// that comes meanwhile ends it once the file holds the whole new content.
// A failure after the room was taken (an I/O error, a file system that
// cannot reserve room) leaves the new content's start over the old
// content's rest. The lock goes with the last descriptor of the file.
int write_in_place(int target, int source) {
    struct stat st;
    if (::fstat(source, &st) != 0) return errno;
    const auto size = static_cast<std::size_t>(st.st_size);
    struct rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        size > limit.rlim_cur)
        return EFBIG;
    // A file system without locks is written without one, as editors do.
    while (::flock(target, LOCK_EX) != 0 && errno == EINTR) {}
    if (size > 0 && ::fallocate(target, FALLOC_FL_KEEP_SIZE, 0, st.st_size) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        return errno;
    handled_signals_blocked blocked;
    if (::lseek(target, 0, SEEK_SET) != 0) return errno;
    std::array<char, body::in_place_piece> chunk;
    std::size_t piece = 0;
    for (off_t at = 0; static_cast<std::size_t>(at) < size;) {
        const ssize_t n = ::pread(source, chunk.data(), chunk.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        if (const int error =
                write_all(posix::file_of(target), chunk.data(), static_cast<std::size_t>(n)))
            return error;
        at += n;
        if (body::after_in_place_piece != nullptr) body::after_in_place_piece(piece++);
    }
    return ::ftruncate(target, st.st_size) == 0 ? 0 : errno;
}

}  // namespace

void body::look_up_output(std::size_t slot, const std::string& path) {
    output_file& out = slots.file_in(slot);
    out.path = path;
    open_output(out);
}

bool body::output_looked_up(std::size_t slot) { return slots.files[slot].opened; }

// Two outputs are one file when they name the same regular file, or the
// same name in one folder where no file is yet; one stream when they name
// the same pipe or socket.
body::shared_stream body::same_output(std::size_t a_slot, std::size_t b_slot) {
    const output_file& a = slots.files[a_slot];
    const output_file& b = slots.files[b_slot];
    identity ia, ib;
    const shared_stream a_kind = stream_of(a, ia);
    const shared_stream b_kind = stream_of(b, ib);
    if (a_kind != shared_stream::none || b_kind != shared_stream::none)
        return a_kind == b_kind && ia == ib ? a_kind : shared_stream::none;
    struct stat fa, fb;
    const bool same_name = a.folder >= 0 && b.folder >= 0 && ::fstat(a.folder, &fa) == 0 &&
                           ::fstat(b.folder, &fb) == 0 && identity_of(fa) == identity_of(fb) &&
                           a.name == b.name;
    return same_name ? shared_stream::file : shared_stream::none;
}

body::shared_stream body::output_shares_stream(std::size_t slot, file standard) {
    identity output, stream;
    const shared_stream kind = stream_of(slots.files[slot], output);
    struct stat st;
    if (kind == shared_stream::none || ::fstat(posix::fd_of(standard), &st) != 0) return kind;
    stream = identity_of(st);
    return kind_of(st) == kind && stream == output ? kind : shared_stream::none;
}

bool body::output_is_file(std::size_t slot, file f) {
    identity input, file;
    return regular_file(posix::fd_of(f), input) && regular_file(slots.files[slot].fd, file) &&
           file == input;
}

bool body::output_made_file(std::size_t slot, file f) {
    return signals.made_files[slot].folder >= 0 && output_is_file(slot, f);
}

// Where the content goes, decided when writing begins.
void body::begin_output(std::size_t slot) {
    output_file& out = slots.file_in(slot);
    if (out.error != 0 || out.problem != nullptr) return;
    if (out.open_later) {
        do {
            out.fd = ::open(out.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        } while (out.fd < 0 && errno == EINTR);
        if (out.fd < 0) {
            out.error = errno;
            return;
        }
    }
    if (out.fd < 0) {
        // In a folder that keeps every name it is given, the new file is
        // made when its content is whole, and written in place.
        if (keeps_names(out.folder)) {
            out.create_at_end = true;
            gather_in_memory(out);
        } else {
            make_temporary(out, out.folder, nullptr);
        }
        return;
    }
    struct stat st;
    if (::fstat(out.fd, &st) != 0) {
        out.error = errno;
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        out.content = out.fd;
        return;
    }
    int folder = -1;
    std::string name;
    if (st.st_nlink == 1 && real_location(out, folder, name)) {
        out.name = name;
        if (keeps_names(folder)) {
            ::close(folder);
            gather_in_memory(out);
            return;
        }
        if (make_temporary(out, folder, &st)) return;
        if (out.content_folder >= 0)
            drop_temporary(out);
        else
            ::close(folder);
        out.error = 0;
    }
    gather_in_memory(out);
}

bool body::output_receiving(std::size_t slot) { return slots.files[slot].content >= 0; }

void body::append_output(std::size_t slot, const char* bytes, std::size_t size) {
    output_file& out = slots.files[slot];
    if (out.error == 0 && out.content >= 0)
        out.error = write_all(posix::file_of(out.content), bytes, size);
}

// Puts the content into place and lets go of everything.
body::output_failure body::finish_output(std::size_t slot) {
    output_file& out = slots.file_in(slot);
    if (out.content_folder >= 0) {
        if (out.error == 0) {
            int rename_error = 0;
            {
                handled_signals_blocked blocked;
                auto& temporary = signals.temporaries[out.slot];
                if (::renameat(out.content_folder, temporary.name, out.content_folder,
                               out.name.c_str()) == 0) {
                    temporary.folder = -1;
                    drop_made_file(out, true);
                } else {
                    rename_error = errno;
                }
            }
            // Where the rename is refused, an existing file is written in place.
            if (rename_error != 0)
                out.error = out.fd >= 0 ? write_in_place(out.fd, out.content) : rename_error;
        }
    } else if (out.content >= 0 && out.content != out.fd) {
        if (out.error == 0 && out.create_at_end) out.error = create_in_folder(out);
        if (out.error == 0) out.error = write_in_place(out.fd, out.content);
    } else if (out.content >= 0) {
        if (::close(out.content) != 0 && out.error == 0) out.error = errno;
        out.content = out.fd = -1;
    }
    if (out.error == 0 && out.problem == nullptr) drop_made_file(out, true);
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
