// The snapshot and the transcript through the real program, written as a
// shell redirection, cp and rsync write files: what the path names keeps its
// kind, owner, permissions and other names; a failure is reported with the
// system's reason and changes nothing; a file that is an input, a standard
// stream's file or the other output is refused untouched; no way out the
// program has a say in leaves a temporary file behind.
//
// The tests run as root; a case that needs a second user runs the program
// as the user nobody.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/end_to_end/run_kurvo.h"
#include "tests/support/ending_signals.h"

namespace {

using end_to_end::nobody;
using end_to_end::read_file;
using end_to_end::replace_all;
using end_to_end::run_kurvo;
using end_to_end::run_options;
using end_to_end::run_result;
using end_to_end::scratch_dir;
using end_to_end::write_file;

using end_to_end::banner;
const std::string png_signature = "\x89PNG\r\n\x1a\n";
const std::string data_points = "0 0\n1 3\n2 1\n";

struct output_setting {
    const char* variable;
    const char* what;  // how a message names the file
};

constexpr output_setting snapshot{"KURVO_SNAPSHOT", "snapshot"};
constexpr output_setting transcript{"KURVO_TRANSCRIPT", "transcript"};
constexpr output_setting both_settings[] = {snapshot, transcript};

bool is_snapshot(const output_setting& s) {
    return std::strcmp(s.variable, snapshot.variable) == 0;
}

const output_setting& other_than(const output_setting& s) {
    return is_snapshot(s) ? transcript : snapshot;
}

// The whole content of one run's output: a PNG file, or the transcript
// that begins with the banner.
bool holds_output(const std::string& bytes, const output_setting& s) {
    return is_snapshot(s) ? bytes.rfind(png_signature, 0) == 0 && bytes.size() > 100
                          : bytes.rfind(banner, 0) == 0;
}

std::string setting(const output_setting& s, const std::string& path) {
    return std::string(s.variable) + "=" + path;
}

// Everything below a folder, one line an entry: its path, its kind and what
// makes it what it is to a user (a file's content, size, permissions, owner
// and number of names; a link's target). Equal listings: nothing changed.
void list_into(const std::string& dir, const std::string& prefix, std::vector<std::string>& out) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return;
    std::vector<std::string> names;
    while (const dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
            names.push_back(e->d_name);
    closedir(d);
    for (const std::string& name : names) {
        const std::string path = dir + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) continue;
        std::string line = prefix + name;
        if (S_ISLNK(st.st_mode)) {
            char to[4096];
            const ssize_t n = readlink(path.c_str(), to, sizeof to);
            line += " -> " + std::string(to, n > 0 ? static_cast<size_t>(n) : 0);
        } else if (S_ISREG(st.st_mode)) {
            line += " file " + std::to_string(st.st_size) + " " +
                    std::to_string(st.st_mode & 07777) + " " + std::to_string(st.st_uid) + " " +
                    std::to_string(st.st_nlink) + " " +
                    std::to_string(std::hash<std::string>{}(read_file(path)));
        } else if (S_ISDIR(st.st_mode)) {
            line += " folder " + std::to_string(st.st_mode & 07777);
        } else {
            line += " other " + std::to_string(st.st_mode);
        }
        out.push_back(line);
        if (S_ISDIR(st.st_mode)) list_into(path, prefix + name + "/", out);
    }
}

std::vector<std::string> listing(const std::string& dir) {
    std::vector<std::string> out;
    list_into(dir, "", out);
    std::sort(out.begin(), out.end());
    return out;
}

// The names below a folder, without what they hold.
std::vector<std::string> names_below(const std::string& dir) {
    std::vector<std::string> names;
    for (const std::string& line : listing(dir)) names.push_back(line.substr(0, line.find(' ')));
    return names;
}

// Runs fn as the user nobody in a child process (a file owned by nobody is
// made by nobody); true when it returned true.
bool as_nobody(const std::function<bool()>& fn) {
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(1);
        _exit(fn() ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

run_options options_for(const std::string& data_file, std::vector<std::string> env) {
    run_options options;
    options.args = {data_file};
    env.push_back("GRAPHICS=4");
    options.env = std::move(env);
    return options;
}

// ------------------------------------------------------------- failures

// A path that cannot be written gives "kurvo: cannot write snapshot PATH:
// REASON" (or transcript) on standard error and status 1, and changes
// nothing where it points: no partial or temporary file, no link replaced.
// The other file is written whole all the same.
enum class broken_path {
    missing_folder,        // the folder does not exist
    is_directory,          // the path names a directory
    unwritable_folder,     // the folder may not be written (run as nobody)
    unwritable_file,       // the file may not be written, its folder may (run as nobody)
    slash_after_name,      // "name/" where nothing is
    slash_after_folder,    // "folder/" for an existing folder
    link_loop,             // a -> b -> a
    long_link_chain,       // 45 links to a file, more than the kernel follows
    over_size_limit,       // the file-size limit (ulimit -f) is smaller than the file
    link_over_size_limit,  // the same through a link to a file not there yet
};

struct failure_case {
    const char* name;
    broken_path path;
    int reason;  // the errno whose text ends the message; 0: slash_problem
};

constexpr char slash_problem[] = "the name ends in '/', which only a folder's name may";

constexpr failure_case failure_cases[] = {
    {"in_missing_folder", broken_path::missing_folder, ENOENT},
    {"onto_directory", broken_path::is_directory, EISDIR},
    {"in_unwritable_folder", broken_path::unwritable_folder, EACCES},
    {"onto_unwritable_file", broken_path::unwritable_file, EACCES},
    {"with_slash_after_a_name", broken_path::slash_after_name, 0},
    {"with_slash_after_a_folder", broken_path::slash_after_folder, 0},
    {"through_a_link_loop", broken_path::link_loop, ELOOP},
    {"through_45_links", broken_path::long_link_chain, ELOOP},
    // SIGXFSZ would end the run with a half-written file: it is ignored, and
    // the write fails with the error it is.
    {"over_the_file_size_limit", broken_path::over_size_limit, EFBIG},
    // The file made through the link goes again.
    {"through_a_link_over_the_file_size_limit", broken_path::link_over_size_limit, EFBIG},
};

void PrintTo(const output_setting& s, std::ostream* os) { *os << s.variable; }
void PrintTo(const failure_case& c, std::ostream* os) { *os << c.name; }

using failure_param = std::tuple<failure_case, output_setting>;

class output_file : public testing::TestWithParam<failure_param> {};

TEST_P(output_file, a_failed_write_is_reported_and_changes_nothing) {
    const auto& [c, failing] = GetParam();
    if (c.path == broken_path::over_size_limit || c.path == broken_path::link_over_size_limit) {
        SKIP_FOR_WINDOWS_PROGRAM("no file-size limit there");
    }
    const std::string dir = scratch_dir();
    const std::string out = dir + "/out";
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    std::string path = out + "/file";
    bool unprivileged = false;
    switch (c.path) {
    case broken_path::missing_folder:
        path = out + "/missing/file";
        break;
    case broken_path::is_directory:
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        break;
    case broken_path::unwritable_folder:
        // Root writes into any folder: the program then runs as an ordinary
        // user, for whom the scratch folder is open.
        ASSERT_EQ(chmod(out.c_str(), 0555), 0);
        unprivileged = true;
        break;
    case broken_path::unwritable_file:
        // A folder anyone may write: a new file could replace the old one,
        // which a user who may not write the file must not do.
        write_file(path, "keep\n");
        // kurvo.exe runs as the test's own user: the file read-only to its
        // owner too, as Windows' read-only attribute makes it.
        ASSERT_EQ(chmod(path.c_str(), end_to_end::windows_program() ? 0444 : 0644), 0);
        ASSERT_EQ(chmod(out.c_str(), 0777), 0);
        unprivileged = true;
        break;
    case broken_path::slash_after_name:
        path = out + "/name/";
        break;
    case broken_path::slash_after_folder:
        ASSERT_EQ(mkdir((out + "/folder").c_str(), 0755), 0);
        path = out + "/folder/";
        break;
    case broken_path::link_loop:
        ASSERT_EQ(symlink("b", (out + "/a").c_str()), 0);
        ASSERT_EQ(symlink("a", (out + "/b").c_str()), 0);
        path = out + "/a";
        break;
    case broken_path::long_link_chain:
        write_file(out + "/target", "keep\n");
        for (int i = 1; i <= 45; ++i)
            ASSERT_EQ(symlink(i == 1 ? "target" : ("l" + std::to_string(i - 1)).c_str(),
                              (out + "/l" + std::to_string(i)).c_str()),
                      0);
        path = out + "/l45";
        break;
    case broken_path::over_size_limit:
        break;
    case broken_path::link_over_size_limit:
        ASSERT_EQ(symlink("made", (out + "/link").c_str()), 0);
        path = out + "/link";
        break;
    }
    if (unprivileged) {
        ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    }
    const std::vector<std::string> before = listing(out);

    write_file(dir + "/data.txt", data_points);
    const output_setting& other = other_than(failing);
    const std::string other_path = dir + (is_snapshot(other) ? "/snapshot.png" : "/transcript.txt");
    run_options options = options_for(dir + "/data.txt", {setting(failing, path)});
    // The limit is below either file's size: the other file is not asked for.
    const bool limited =
        c.path == broken_path::over_size_limit || c.path == broken_path::link_over_size_limit;
    if (limited)
        options.file_size_limit = 64;
    else
        options.env.push_back(setting(other, other_path));
    options.unprivileged = unprivileged;
    const run_result r = run_kurvo(options);
    if (r.status == end_to_end::unprivileged_cannot_run) {
        GTEST_SKIP() << "the user nobody may not reach the temporary folder";
    }

    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kurvo: cannot write " + std::string(failing.what) + " " + path + ": " +
                         (c.reason != 0 ? std::strerror(c.reason) : slash_problem) + "\n");
    EXPECT_EQ(listing(out), before) << "a file was changed, or a partial or temporary file left";
    if (!limited) {
        EXPECT_TRUE(holds_output(read_file(other_path), other)) << "the other file is whole";
    }
}

INSTANTIATE_TEST_SUITE_P(all, output_file,
                         testing::Combine(testing::ValuesIn(failure_cases),
                                          testing::ValuesIn(both_settings)),
                         [](const testing::TestParamInfo<failure_param>& info) {
                             return std::string(std::get<1>(info.param).what) + "_" +
                                    std::get<0>(info.param).name;
                         });

// The kernel refuses to follow a link that another user planted in a sticky
// folder anyone may write (fs.protected_symlinks): the program must ask the
// kernel to follow it, so that the refusal applies to it too, and write
// nothing anywhere.
//
// The setting belongs to the whole machine, so the test leaves it alone: it
// runs where the setting is on already, and turns it on only when
// KURVO_TEST_HOST_SETTINGS=1 asks for that. Then a guardian process, started
// before the setting is written, puts the value found back as soon as the
// test process is gone, however it ends: the guardian waits on a pipe whose
// only writer is the test process, and the kernel closes that pipe when the
// process ends, SIGKILL included. The guardian is forked twice, into a
// session of its own with no parent but init, so that neither a signal to
// the test's process group nor a runner that kills the test's children
// reaches it.
constexpr const char* protected_symlinks = "/proc/sys/fs/protected_symlinks";
constexpr const char* host_settings_opt_in = "KURVO_TEST_HOST_SETTINGS";

class protected_symlinks_on {
public:
    protected_symlinks_on() {
        before_ = read_file(protected_symlinks);
        int test_alive[2], guardian_alive[2];
        if (before_.empty() || pipe2(test_alive, O_CLOEXEC) != 0) return;
        if (pipe2(guardian_alive, O_CLOEXEC) != 0) {
            close(test_alive[0]);
            close(test_alive[1]);
            return;
        }
        const pid_t middle = fork();
        if (middle == 0) {
            setsid();
            if (fork() == 0) guard(test_alive[0], guardian_alive[1], before_);
            _exit(0);
        }
        close(test_alive[0]);
        close(guardian_alive[1]);
        int status = 0;
        if (middle > 0) waitpid(middle, &status, 0);
        test_alive_ = test_alive[1];
        guardian_alive_ = guardian_alive[0];
        if (middle < 0) return;
        const int fd = open(protected_symlinks, O_WRONLY);
        on_ = fd >= 0 && write(fd, "1\n", 2) == 2;
        if (fd >= 0) close(fd);
    }
    ~protected_symlinks_on() {
        if (test_alive_ < 0) return;
        close(test_alive_);  // the guardian puts the value back and ends
        char byte;
        while (read(guardian_alive_, &byte, 1) < 0 && errno == EINTR) {}
        close(guardian_alive_);
        EXPECT_EQ(read_file(protected_symlinks), before_) << "fs.protected_symlinks put back";
    }
    bool on() const { return on_; }

private:
    // The guardian, in a forked process: only async-signal-safe calls. It
    // keeps nothing of the test's open but its ends of the two pipes, and
    // holds the second open until the value is back.
    [[noreturn]] static void guard(int test_alive, int guardian_alive, const std::string& value) {
        for (int fd = 0; fd < 1024; ++fd)
            if (fd != test_alive && fd != guardian_alive) close(fd);
        char byte;
        for (;;) {
            const ssize_t n = read(test_alive, &byte, 1);
            if (n == 0 || (n < 0 && errno != EINTR)) break;
        }
        const int fd = open(protected_symlinks, O_WRONLY);
        if (fd >= 0 && write(fd, value.data(), value.size()) < 0) {}
        _exit(0);
    }

    std::string before_;
    int test_alive_ = -1;      // the write end: closed when the test process ends
    int guardian_alive_ = -1;  // the read end: at its end when the guardian is done
    bool on_ = false;
};

TEST(output_file_links, a_link_another_user_planted_in_a_sticky_folder_is_refused) {
    if (geteuid() != 0) GTEST_SKIP() << "the test needs root, to plant a link as another user";
    const std::string setting_now = read_file(protected_symlinks);
    if (setting_now.empty()) GTEST_SKIP() << "fs.protected_symlinks cannot be read here";
    std::optional<protected_symlinks_on> protection;
    if (setting_now == "0\n") {
        const char* opt_in = std::getenv(host_settings_opt_in);
        if (opt_in == nullptr || std::string(opt_in) != "1")
            GTEST_SKIP() << "fs.protected_symlinks is off; " << host_settings_opt_in
                         << "=1 lets the test turn it on for its run (it is put back when the "
                            "test ends, even when it is killed)";
        protection.emplace();
        if (!protection->on()) GTEST_SKIP() << "fs.protected_symlinks cannot be set here";
    }
    const std::string dir = scratch_dir();
    const std::string secret = dir + "/secret";
    write_file(secret, "root's secret\n");
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    const std::string shared = dir + "/shared";
    ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    const std::string link = shared + "/p.png";
    ASSERT_TRUE(as_nobody([&] { return symlink(secret.c_str(), link.c_str()) == 0; }));
    // As the shell's redirection is refused.
    const int fd = open(link.c_str(), O_WRONLY);
    if (fd >= 0) close(fd);
    if (fd >= 0) GTEST_SKIP() << "this kernel follows the planted link";
    ASSERT_EQ(errno, EACCES);
    write_file(dir + "/data.txt", data_points);

    for (const output_setting& s : both_settings) {
        SCOPED_TRACE(s.variable);
        const std::vector<std::string> before = listing(dir);
        const run_result r = run_kurvo(options_for(dir + "/data.txt", {setting(s, link)}));
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "kurvo: cannot write " + std::string(s.what) + " " + link +
                             ": Permission denied\n");
        EXPECT_EQ(listing(dir), before) << "something was written";
    }
}

// --------------------------------------------------- what a path names

// A snapshot or transcript named by a device, a pipe or a link is written
// into what the name stands for: the device stays a device (as root,
// KURVO_SNAPSHOT=/dev/null must not put a PNG file in place of /dev/null),
// a link stays a link and its file receives the content, a replaced file
// keeps its permissions, owner, group and other names, and names as long as
// the system allows work. No temporary file is left.
struct prepared {
    std::string path;      // the setting's value
    std::string receiver;  // the file that receives the content; "": a device or pipe
    std::vector<std::string> other_names = {};  // more names of the receiver
    int mode = -1;                              // the receiver's permission bits after the run
    int owner = -1;                             // and its owner
    int group = -1;                             // and its group
    bool unprivileged = false;                  // run as nobody
};

struct target_case {
    const char* name;
    std::function<prepared(const std::string& dir)> prepare;
};

std::string make_device(const std::string& dir) {
    const std::string device = dir + "/null";  // a second /dev/null
    EXPECT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    return device;
}

void make_file(const std::string& path, int mode, uid_t owner = 0, gid_t group = 0) {
    write_file(path, "old content\n");
    EXPECT_EQ(chmod(path.c_str(), static_cast<mode_t>(mode)), 0);
    EXPECT_EQ(chown(path.c_str(), owner, group), 0);
}

// A group that is neither root's nor nobody's, so that a file's group
// cannot pass for its owner's.
constexpr gid_t users = 100;

// A path of exactly 4095 bytes, the longest Linux opens, in folders of
// 200-character names below dir; its last name is what is left.
std::string longest_path(const std::string& dir) {
    std::string path = dir;
    while (4095 - path.size() > 256) {
        path += "/" + std::string(200, 'd');
        EXPECT_EQ(mkdir(path.c_str(), 0755), 0);
    }
    path += "/" + std::string(4095 - path.size() - 1, 'n');
    return path;
}

const target_case target_cases[] = {
    {"device",
     [](const std::string& dir) {
         return prepared{make_device(dir), ""};
     }},
    {"link_to_device",
     [](const std::string& dir) {
         EXPECT_EQ(symlink(make_device(dir).c_str(), (dir + "/link").c_str()), 0);
         return prepared{dir + "/link", ""};
     }},
    {"link_to_missing_file",
     [](const std::string& dir) {
         EXPECT_EQ(symlink("picture", (dir + "/link").c_str()), 0);
         return prepared{dir + "/link", dir + "/picture"};
     }},
    {"link_to_file",
     [](const std::string& dir) {
         make_file(dir + "/picture", 0644);
         EXPECT_EQ(symlink("picture", (dir + "/link").c_str()), 0);
         return prepared{dir + "/link", dir + "/picture", {}, 0644};
     }},
    // The file is replaced in its own folder, not the link's.
    {"link_to_file_in_another_folder",
     [](const std::string& dir) {
         EXPECT_EQ(mkdir((dir + "/a").c_str(), 0755), 0);
         EXPECT_EQ(mkdir((dir + "/b").c_str(), 0755), 0);
         make_file(dir + "/b/picture", 0640);
         EXPECT_EQ(symlink("../b/picture", (dir + "/a/link").c_str()), 0);
         return prepared{dir + "/a/link", dir + "/b/picture", {}, 0640};
     }},
    {"chain_of_three_links",
     [](const std::string& dir) {
         make_file(dir + "/picture", 0644);
         EXPECT_EQ(symlink("picture", (dir + "/l1").c_str()), 0);
         EXPECT_EQ(symlink("l1", (dir + "/l2").c_str()), 0);
         EXPECT_EQ(symlink("l2", (dir + "/l3").c_str()), 0);
         return prepared{dir + "/l3", dir + "/picture", {}, 0644};
     }},
    {"private_file_of_another_user",
     [](const std::string& dir) {
         make_file(dir + "/file", 0600, nobody, users);
         return prepared{dir + "/file", dir + "/file", {}, 0600, static_cast<int>(nobody), users};
     }},
    // The set-user-ID and set-group-ID bits go, as a write by anyone but root
    // drops them: the new content is not what they were set for.
    {"set_id_file",
     [](const std::string& dir) {
         make_file(dir + "/file", 06755);
         return prepared{dir + "/file", dir + "/file", {}, 0755};
     }},
    {"file_with_two_names",
     [](const std::string& dir) {
         make_file(dir + "/file", 0644);
         EXPECT_EQ(link((dir + "/file").c_str(), (dir + "/second").c_str()), 0);
         return prepared{dir + "/file", dir + "/file", {dir + "/second"}, 0644};
     }},
    {"writable_file_in_unwritable_folder",
     [](const std::string& dir) {
         EXPECT_EQ(mkdir((dir + "/locked").c_str(), 0755), 0);
         const std::string file = dir + "/locked/file";
         make_file(file, 0644, nobody, nobody);
         const int id = static_cast<int>(nobody);
         return prepared{file, file, {}, 0644, id, id, true};
     }},
    {"name_of_255_characters",
     [](const std::string& dir) {
         const std::string path = dir + "/" + std::string(255, 'n');
         return prepared{path, path};
     }},
    {"replaced_file_of_255_characters",
     [](const std::string& dir) {
         const std::string path = dir + "/" + std::string(255, 'n');
         make_file(path, 0644);
         return prepared{path, path, {}, 0644};
     }},
    {"path_of_4095_characters",
     [](const std::string& dir) {
         const std::string path = longest_path(dir);
         return prepared{path, path};
     }},
};

void PrintTo(const target_case& c, std::ostream* os) { *os << c.name; }

using target_param = std::tuple<target_case, output_setting>;

class output_into : public testing::TestWithParam<target_param> {};

TEST_P(output_into, what_the_path_names_keeps_its_kind_and_receives_the_content) {
    const auto& [c, s] = GetParam();
    if (geteuid() != 0) GTEST_SKIP() << "the cases make devices and files of other users";
    const std::string dir = scratch_dir();
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    const std::string target = dir + "/target";
    ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
    const prepared p = c.prepare(target);
    // The other output and the data, out of the way, open to nobody.
    const std::string elsewhere = dir + "/elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0777), 0);
    ASSERT_EQ(chmod(elsewhere.c_str(), 0777), 0);
    write_file(elsewhere + "/data.txt", data_points);
    const output_setting& other = other_than(s);
    const std::string other_path = elsewhere + "/other";

    struct stat before {};
    const bool existed = lstat(p.path.c_str(), &before) == 0;
    struct stat reached_before {};  // what the path leads to, through its links
    const bool reached = stat(p.path.c_str(), &reached_before) == 0;
    std::vector<std::string> names = names_below(target);
    if (!p.receiver.empty() &&
        std::find(names.begin(), names.end(), p.receiver.substr(target.size() + 1)) == names.end())
        names.push_back(p.receiver.substr(target.size() + 1));
    std::sort(names.begin(), names.end());

    run_options options =
        options_for(elsewhere + "/data.txt", {setting(s, p.path), setting(other, other_path)});
    options.unprivileged = p.unprivileged;
    const run_result r = run_kurvo(options);
    if (r.status == end_to_end::unprivileged_cannot_run) {
        GTEST_SKIP() << "the user nobody may not reach the temporary folder";
    }

    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    struct stat after {};
    ASSERT_EQ(lstat(p.path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & S_IFMT, existed ? before.st_mode & S_IFMT : S_IFREG)
        << "the path changed its kind";
    struct stat reached_after {};
    ASSERT_EQ(stat(p.path.c_str(), &reached_after), 0);
    EXPECT_EQ(reached_after.st_mode & S_IFMT, reached ? reached_before.st_mode & S_IFMT : S_IFREG)
        << "what the path leads to changed its kind";
    if (!p.receiver.empty()) {
        EXPECT_TRUE(holds_output(read_file(p.receiver), s));
        struct stat received {};
        ASSERT_EQ(stat(p.receiver.c_str(), &received), 0);
        if (p.mode >= 0) {
            EXPECT_EQ(static_cast<int>(received.st_mode & 07777), p.mode);
        }
        if (p.owner >= 0) {
            EXPECT_EQ(static_cast<int>(received.st_uid), p.owner);
        }
        if (p.group >= 0) {
            EXPECT_EQ(static_cast<int>(received.st_gid), p.group);
        }
        EXPECT_EQ(received.st_nlink, 1 + p.other_names.size());
        for (const std::string& name : p.other_names) {
            struct stat same {};
            ASSERT_EQ(stat(name.c_str(), &same), 0);
            EXPECT_EQ(same.st_ino, received.st_ino) << name << " is no longer the same file";
        }
    }
    EXPECT_EQ(names_below(target), names) << "a temporary file was left, or a name replaced";
    EXPECT_TRUE(holds_output(read_file(other_path), other));
}

INSTANTIATE_TEST_SUITE_P(all, output_into,
                         testing::Combine(testing::ValuesIn(target_cases),
                                          testing::ValuesIn(both_settings)),
                         [](const testing::TestParamInfo<target_param>& info) {
                             return std::string(std::get<1>(info.param).what) + "_" +
                                    std::get<0>(info.param).name;
                         });

// A folder that keeps every name it is given (append-only, chattr +a) lets
// no new file be renamed over the target or removed: the content is written
// into the file itself, or makes the new file when it is whole, and no
// temporary file is left there.
class append_only_folder {
public:
    explicit append_only_folder(const std::string& path) : path_(path) { set_ = change(true); }
    ~append_only_folder() {
        if (set_) change(false);
    }
    append_only_folder(const append_only_folder&) = delete;
    append_only_folder& operator=(const append_only_folder&) = delete;
    bool set() const { return set_; }

private:
    bool change(bool on) {
        const int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
        done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        close(fd);
        return done;
    }
    std::string path_;
    bool set_ = false;
};

TEST(output_into_append_only_folder, the_file_is_written_and_no_temporary_file_is_left) {
    const std::string dir = scratch_dir();
    write_file(dir + "/data.txt", data_points);
    const std::string folder = dir + "/kept";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    write_file(folder + "/old.png", "old picture\n");
    write_file(folder + "/old.txt", "old transcript\n");
    const append_only_folder kept(folder);
    if (!kept.set())
        GTEST_SKIP() << "the file system or the test's rights do not let a folder be append-only";
    for (const char* name : {"old", "new"}) {
        SCOPED_TRACE(name);
        const std::string picture = folder + "/" + name + ".png";
        const std::string text = folder + "/" + name + ".txt";
        const run_result r = run_kurvo(options_for(
            dir + "/data.txt", {setting(snapshot, picture), setting(transcript, text)}));
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(holds_output(read_file(picture), snapshot));
        EXPECT_TRUE(holds_output(read_file(text), transcript));
    }
    EXPECT_EQ(names_below(folder),
              (std::vector<std::string>{"new.png", "new.txt", "old.png", "old.txt"}));
}

// A snapshot or transcript named by a named pipe (FIFO) is written into the
// pipe, not put in its place: a reader of the pipe receives the whole of it,
// and the pipe stays a pipe.
TEST(output_into_pipe, a_pipe_with_a_reader_receives_the_content) {
    for (const output_setting& s : both_settings) {
        SCOPED_TRACE(s.variable);
        const std::string dir = scratch_dir();
        const std::string fifo = dir + "/fifo";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        write_file(dir + "/data.txt", data_points);
        std::string received;
        std::thread reader([&] { received = read_file(fifo); });
        const run_result r = run_kurvo(options_for(dir + "/data.txt", {setting(s, fifo)}));
        // A program that never opened the pipe would leave the reader waiting
        // for a writer: one comes and goes, and the reader gets nothing.
        const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) close(writer);
        reader.join();
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(holds_output(received, s));
        struct stat st {};
        ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced";
    }
}

// ------------------------------------------------------------- refusals

// Before anything is written, a snapshot or transcript that is the data
// file, the file behind a standard stream or the other output is refused:
// a message naming the setting, status 1, the file untouched; the run and
// the other output go on. Devices are no such file: /dev/null may take both.
// A link of the test's own, dir/name, to the program's standard stream fd:
// what /dev/stdout and /dev/stderr are, without naming the machine's.
// For kurvo.exe, which has no /proc, the file behind the stream is named
// itself (file).
std::string stream_link(const std::string& dir, const char* name, int fd,
                        const std::string& file = "") {
    if (end_to_end::windows_program()) return file;
    const std::string link = dir + "/" + name;
    EXPECT_EQ(symlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link.c_str()), 0);
    return link;
}

struct refusal_case {
    const char* name;
    // Sets the run up in dir (the data file is dir/data.txt).
    std::function<void(const std::string& dir, run_options&)> arrange;
    int status;
    std::string message;               // on standard error, {dir} standing for the folder
    std::vector<std::string> written;  // the files of dir the run writes
};

const refusal_case refusal_cases[] = {
    {"snapshot_is_the_data_file",
     [](const std::string& dir, run_options& o) {
         o.env.push_back(setting(snapshot, dir + "/data.txt"));
         o.env.push_back(setting(transcript, dir + "/t.txt"));
     },
     1,
     "kurvo: KURVO_SNAPSHOT is the data file {dir}/data.txt; nothing written\n",
     {"t.txt"}},
    {"transcript_is_the_data_file",
     [](const std::string& dir, run_options& o) {
         o.env.push_back(setting(transcript, dir + "/data.txt"));
         o.env.push_back(setting(snapshot, dir + "/p.png"));
     },
     1,
     "kurvo: KURVO_TRANSCRIPT is the data file {dir}/data.txt; nothing written\n",
     {"p.png"}},
    {"snapshot_is_the_data_file_through_a_link",
     [](const std::string& dir, run_options& o) {
         EXPECT_EQ(symlink("data.txt", (dir + "/link").c_str()), 0);
         o.env.push_back(setting(snapshot, dir + "/link"));
     },
     1,
     "kurvo: KURVO_SNAPSHOT is the data file {dir}/data.txt; nothing written\n",
     {}},
    {"snapshot_is_the_standard_input",
     [](const std::string& dir, run_options& o) {
         o.args.clear();
         o.stdin_file = dir + "/data.txt";
         o.env.push_back(setting(snapshot, dir + "/data.txt"));
     },
     1,
     "kurvo: KURVO_SNAPSHOT is the file behind standard input; nothing written\n",
     {}},
    // echo keep > log; KURVO_SNAPSHOT=/dev/stdout kurvo data.txt >> log (a
    // link of the test's own in place of /dev/stdout, here and below)
    {"snapshot_is_the_standard_output_appended_to_a_log",
     [](const std::string& dir, run_options& o) {
         write_file(dir + "/log", "keep\n");
         o.stdout_file = dir + "/log";
         o.env.push_back(setting(snapshot, stream_link(dir, "stdout", 1, dir + "/log")));
     },
     1,
     "kurvo: KURVO_SNAPSHOT is the file behind standard output; nothing written\n",
     {}},
    {"transcript_is_the_standard_output_appended_to_a_log",
     [](const std::string& dir, run_options& o) {
         write_file(dir + "/log", "keep\n");
         o.stdout_file = dir + "/log";
         o.env.push_back(setting(transcript, dir + "/log"));
     },
     1,
     "kurvo: KURVO_TRANSCRIPT is the file behind standard output; nothing written\n",
     {}},
    // The message goes into the file the snapshot was to replace.
    {"snapshot_is_the_standard_error",
     [](const std::string& dir, run_options& o) {
         write_file(dir + "/log", "");
         o.stderr_file = dir + "/log";
         o.env.push_back(setting(snapshot, stream_link(dir, "stderr", 2, dir + "/log")));
     },
     1,
     "kurvo: KURVO_SNAPSHOT is the file behind standard error; nothing written\n",
     {}},
    {"both_name_one_new_file",
     [](const std::string& dir, run_options& o) {
         o.env.push_back(setting(snapshot, dir + "/o"));
         o.env.push_back(setting(transcript, dir + "/o"));
     },
     1,
     "kurvo: KURVO_SNAPSHOT and KURVO_TRANSCRIPT are the same file {dir}/o; nothing written\n",
     {}},
    {"both_name_one_new_file_spelt_two_ways",
     [](const std::string& dir, run_options& o) {
         o.working_dir = dir;
         o.env.push_back(setting(snapshot, "o"));
         o.env.push_back(setting(transcript, "./o"));
     },
     1,
     "kurvo: KURVO_SNAPSHOT and KURVO_TRANSCRIPT are the same file o; nothing written\n",
     {}},
    {"both_name_one_existing_file",
     [](const std::string& dir, run_options& o) {
         write_file(dir + "/o", "keep\n");
         EXPECT_EQ(symlink("o", (dir + "/link").c_str()), 0);
         o.env.push_back(setting(snapshot, dir + "/o"));
         o.env.push_back(setting(transcript, dir + "/link"));
     },
     1,
     "kurvo: KURVO_SNAPSHOT and KURVO_TRANSCRIPT are the same file {dir}/o; nothing written\n",
     {}},
    // ln -s o link: the file the link stands for is made as the run starts,
    // then found to be the other output, and removed again.
    {"snapshot_is_a_link_to_the_new_transcript",
     [](const std::string& dir, run_options& o) {
         EXPECT_EQ(symlink("o", (dir + "/link").c_str()), 0);
         o.env.push_back(setting(snapshot, dir + "/link"));
         o.env.push_back(setting(transcript, dir + "/o"));
     },
     1,
     "kurvo: KURVO_SNAPSHOT and KURVO_TRANSCRIPT are the same file {dir}/link; nothing written\n",
     {}},
    {"transcript_is_a_link_to_the_new_snapshot",
     [](const std::string& dir, run_options& o) {
         EXPECT_EQ(symlink("o", (dir + "/link").c_str()), 0);
         o.env.push_back(setting(snapshot, dir + "/o"));
         o.env.push_back(setting(transcript, dir + "/link"));
     },
     1,
     "kurvo: KURVO_SNAPSHOT and KURVO_TRANSCRIPT are the same file {dir}/o; nothing written\n",
     {}},
    {"both_are_links_to_one_new_file",
     [](const std::string& dir, run_options& o) {
         EXPECT_EQ(symlink("o", (dir + "/l1").c_str()), 0);
         EXPECT_EQ(symlink("o", (dir + "/l2").c_str()), 0);
         o.env.push_back(setting(snapshot, dir + "/l1"));
         o.env.push_back(setting(transcript, dir + "/l2"));
     },
     1,
     "kurvo: KURVO_SNAPSHOT and KURVO_TRANSCRIPT are the same file {dir}/l1; nothing written\n",
     {}},
    // KURVO_SNAPSHOT=/dev/stdout kurvo data.txt | cat > p.png: the picture
    // would follow the console's text into the pipe.
    {"snapshot_is_the_pipe_behind_standard_output",
     [](const std::string& dir, run_options& o) {
         o.env.push_back(setting(snapshot, stream_link(dir, "stdout", 1)));
     },
     1,
     "kurvo: KURVO_SNAPSHOT is the pipe behind standard output; nothing written; to get the "
     "snapshot, give it a file of its own: KURVO_SNAPSHOT=FILE\n",
     {}},
    {"transcript_is_the_socket_behind_standard_output",
     [](const std::string& dir, run_options& o) {
         o.stdout_socket = true;
         o.env.push_back(setting(transcript, stream_link(dir, "stdout", 1)));
     },
     1,
     "kurvo: KURVO_TRANSCRIPT is the socket behind standard output; nothing written; to get the "
     "transcript, give it a file of its own: KURVO_TRANSCRIPT=FILE\n",
     {}},
    {"snapshot_is_the_pipe_behind_standard_error",
     [](const std::string& dir, run_options& o) {
         o.env.push_back(setting(snapshot, stream_link(dir, "stderr", 2)));
     },
     1,
     "kurvo: KURVO_SNAPSHOT is the pipe behind standard error; nothing written; to get the "
     "snapshot, give it a file of its own: KURVO_SNAPSHOT=FILE\n",
     {}},
    // One named pipe for both: its reader would get the two mixed. Nobody
    // reads it, and nothing waits for a reader.
    {"both_name_one_pipe",
     [](const std::string& dir, run_options& o) {
         EXPECT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
         o.env.push_back(setting(snapshot, dir + "/fifo"));
         o.env.push_back(setting(transcript, dir + "/fifo"));
     },
     1,
     "kurvo: KURVO_SNAPSHOT and KURVO_TRANSCRIPT are the same pipe {dir}/fifo; nothing written; "
     "give each a file of its own\n",
     {}},
    // ln -s x.dat link; KURVO_SNAPSHOT=link kurvo x.dat, x.dat missing: the
    // file made through the link as the run starts is no data file; the
    // missing data file is the error, and the file made goes again.
    {"snapshot_is_a_link_to_the_missing_data_file",
     [](const std::string& dir, run_options& o) {
         EXPECT_EQ(symlink("x.dat", (dir + "/link").c_str()), 0);
         o.args = {dir + "/x.dat"};
         o.env.push_back(setting(snapshot, dir + "/link"));
     },
     1,
     "kurvo: cannot open {dir}/x.dat: No such file or directory\n",
     {}},
    {"both_are_the_null_device",
     [](const std::string&, run_options& o) {
         o.env.push_back(setting(snapshot, "/dev/null"));
         o.env.push_back(setting(transcript, "/dev/null"));
     },
     0,
     "",
     {}},
    {"snapshot_is_the_null_device_behind_standard_output",
     [](const std::string& dir, run_options& o) {
         o.stdout_file = "/dev/null";
         o.env.push_back(setting(snapshot, stream_link(dir, "stdout", 1, "/dev/null")));
     },
     0,
     "",
     {}},
};

void PrintTo(const refusal_case& c, std::ostream* os) { *os << c.name; }

class output_refused : public testing::TestWithParam<refusal_case> {};

TEST_P(output_refused, when_it_is_an_input_a_standard_stream_or_the_other_output) {
    const refusal_case& c = GetParam();
    const std::string_view name = c.name;
    if (name.find("link") != std::string_view::npos) {
        SKIP_FOR_WINDOWS_PROGRAM("the file a link to nothing names is made on POSIX systems only");
    }
    if (name.find("pipe") != std::string_view::npos ||
        name.find("socket") != std::string_view::npos) {
        SKIP_FOR_WINDOWS_PROGRAM("a POSIX pipe or socket has no name kurvo.exe can open there");
    }
    const std::string dir = scratch_dir();
    write_file(dir + "/data.txt", data_points);
    run_options options = options_for(dir + "/data.txt", {});
    c.arrange(dir, options);
    const std::string log = dir + "/log";  // a standard stream's file, when there is one
    const std::string log_before = read_file(log);
    const std::vector<std::string> before = listing(dir);
    std::vector<std::string> names = names_below(dir);
    names.insert(names.end(), c.written.begin(), c.written.end());
    std::sort(names.begin(), names.end());

    const run_result r = run_kurvo(options);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, c.status);
    const std::string message = replace_all(c.message, "{dir}", dir);
    EXPECT_EQ(options.stderr_file.empty() ? r.err : read_file(log), message);
    if (options.stdout_file == log) {
        // The banner appended, as to any log; no picture in it.
        EXPECT_EQ(read_file(log).rfind(log_before + banner, 0), 0u) << read_file(log);
        EXPECT_EQ(read_file(log).find(png_signature), std::string::npos);
    }
    // Everything that was there is as it was, a standard stream's file apart.
    const std::vector<std::string> after = listing(dir);
    for (const std::string& entry : before) {
        if (entry.rfind("log ", 0) == 0) continue;
        EXPECT_NE(std::find(after.begin(), after.end(), entry), after.end()) << entry;
    }
    EXPECT_EQ(names_below(dir), names);
    for (const std::string& name : c.written)
        EXPECT_TRUE(
            holds_output(read_file(dir + "/" + name), name == "p.png" ? snapshot : transcript))
            << name;
}

INSTANTIATE_TEST_SUITE_P(all, output_refused, testing::ValuesIn(refusal_cases),
                         [](const testing::TestParamInfo<refusal_case>& info) {
                             return std::string(info.param.name);
                         });

// ------------------------------------------------------ standard streams

// A broken standard output never costs the picture: the console output
// stops, the snapshot and the transcript are still written. A reader that
// left is no error of the run; any other write error is reported on
// standard error and makes the status 1.
struct broken_output_case {
    const char* name;
    bool reader_gone;         // kurvo data.txt | true
    const char* output_file;  // or this file as the standard output
    int status;
    const char* message;
};

constexpr broken_output_case broken_output_cases[] = {
    {"reader_gone", true, "", 0, ""},
    {"device_full", false, "/dev/full", 1,
     "kurvo: cannot write standard output: No space left on device\n"},
};

TEST(standard_output, a_broken_standard_output_never_costs_the_picture) {
    for (const broken_output_case& c : broken_output_cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = scratch_dir();
        write_file(dir + "/data.txt", data_points);
        run_options options = options_for(dir + "/data.txt", {setting(snapshot, dir + "/p.png"),
                                                              setting(transcript, dir + "/t.txt")});
        options.stdout_reader_gone = c.reader_gone;
        options.stdout_file = c.output_file;
        const run_result r = run_kurvo(options);
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.message);
        EXPECT_TRUE(holds_output(read_file(dir + "/p.png"), snapshot));
        EXPECT_TRUE(holds_output(read_file(dir + "/t.txt"), transcript));
        EXPECT_EQ(names_below(dir), (std::vector<std::string>{"data.txt", "p.png", "t.txt"}));
    }
}

// Descriptors 0, 1 and 2 that arrive closed are opened on /dev/null, so
// the transcript never takes their number: with standard output closed the
// banner would be written into it twice, with standard error closed the
// program's own messages would land in it.
TEST(standard_streams, closed_standard_descriptors_take_no_output_file) {
    SKIP_FOR_WINDOWS_PROGRAM("a program there has standard handles, not descriptors 0 to 2");
    const std::string dir = scratch_dir();
    write_file(dir + "/data.txt", data_points);
    // A snapshot that fails, for a message on standard error.
    const std::string failing = dir + "/missing/p.png";
    const std::string message =
        "kurvo: cannot write snapshot " + failing + ": No such file or directory\n";
    auto run_closing = [&](std::vector<int> closed) {
        run_options options = options_for(
            dir + "/data.txt", {setting(snapshot, failing), setting(transcript, dir + "/t.txt")});
        options.closed_fds = std::move(closed);
        return run_kurvo(options);
    };
    const run_result all_open = run_closing({});
    const std::string whole_transcript = read_file(dir + "/t.txt");
    ASSERT_EQ(all_open.err, message);
    ASSERT_EQ(whole_transcript.rfind(banner, 0), 0u);
    const std::vector<std::vector<int>> closed_sets = {{0}, {1}, {2}, {0, 1, 2}};
    for (const auto& closed : closed_sets) {
        SCOPED_TRACE("closed: " + std::to_string(closed.front()) + " of " +
                     std::to_string(closed.size()));
        const bool out_closed = std::find(closed.begin(), closed.end(), 1) != closed.end();
        const bool err_closed = std::find(closed.begin(), closed.end(), 2) != closed.end();
        const run_result r = run_closing(closed);
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(read_file(dir + "/t.txt"), whole_transcript);
        EXPECT_EQ(r.out, out_closed ? "" : all_open.out);
        EXPECT_EQ(r.err, err_closed ? "" : message);
        EXPECT_EQ(names_below(dir), (std::vector<std::string>{"data.txt", "t.txt"}));
    }
}

// --------------------------------------------------------------- signals

// A signal that ends the run, at any moment, leaves no temporary file and
// no snapshot: while the data are read (the transcript's new file is made
// at the start) and while the snapshot's new file is written. A file
// written in place holds the whole new content when the run ends: the
// signal sent as the transcript is written into a file of two names ends
// the run once the file is whole. Every signal whose default ends a program, the real-time ones
// and the names of processor faults among them.
enum class moment { reading_the_data, writing_the_snapshot, writing_in_place };
constexpr const char* moment_names[] = {"reading_the_data", "writing_the_snapshot",
                                        "writing_in_place"};

using signal_param = std::tuple<int, moment>;

class ending_signal : public testing::TestWithParam<signal_param> {};

TEST_P(ending_signal, leaves_no_temporary_file_and_no_file_half_written) {
    SKIP_FOR_WINDOWS_PROGRAM("no POSIX signals there; tests/windows/run sends Ctrl-C");
    const auto [signal_number, when] = GetParam();
    const std::string dir = scratch_dir();
    run_options options = options_for(dir + "/data.txt", {setting(snapshot, dir + "/p.png"),
                                                          setting(transcript, dir + "/t.txt")});
    // The sanitizers' own handlers of faults would report the signal in place
    // of the program's handler, which a release build shows.
    options.env.push_back("ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0");
    options.interrupt.signal = signal_number;
    std::vector<std::string> left;
    const std::string old_content(100000, 'x');
    if (when == moment::reading_the_data) {
        // From the standard input: the signal comes as the program asks for
        // the first bytes.
        options.args.clear();
        options.stdin_data = data_points;
        options.interrupt.at = [](const end_to_end::system_call& call) {
            return call.number == SYS_read && call.args[0] == 0;
        };
    } else if (when == moment::writing_the_snapshot) {
        write_file(dir + "/data.txt", data_points);
        left = {"data.txt"};
        // The transcript's new file is the first the program makes, the
        // snapshot's the second.
        options.interrupt.at = [](const end_to_end::system_call& call) {
            return call.number == SYS_write && call.made_files.size() == 2 &&
                   static_cast<int64_t>(call.args[0]) == call.made_files[1];
        };
    } else {
        write_file(dir + "/data.txt", data_points);
        write_file(dir + "/t.txt", old_content);
        EXPECT_EQ(link((dir + "/t.txt").c_str(), (dir + "/t2.txt").c_str()), 0);
        left = {"data.txt", "p.png", "t.txt", "t2.txt"};
        // The in-place copy reads a piece of 64 KiB of the content gathered
        // in memory, then writes it into the file: the signal comes as it
        // writes, so that the new content's start stands over the old
        // content's rest.
        auto piece_read = std::make_shared<bool>(false);
        options.interrupt.at = [piece_read](const end_to_end::system_call& call) {
            if (call.number == SYS_pread64 && call.args[2] == 65536) *piece_read = true;
            return *piece_read && call.number == SYS_write;
        };
    }
    const run_result r = run_kurvo(options);
    ASSERT_FALSE(r.timed_out);
    EXPECT_TRUE(r.interrupted);
    EXPECT_EQ(r.status, 128 + signal_number) << r.err;
    EXPECT_EQ(names_below(dir), left);
    if (when == moment::writing_in_place) {
        const std::string written = read_file(dir + "/t.txt");
        EXPECT_TRUE(holds_output(written, transcript));
        EXPECT_EQ(written.find('x'), std::string::npos) << "the old content's rest is left";
        EXPECT_TRUE(holds_output(read_file(dir + "/p.png"), snapshot));
    }
}

// Outputs named by links to files not there yet: the files are made as the
// run starts, and a signal that ends it removes them again; the links stay.
TEST(ending_signal_with_links, removes_the_files_the_run_made_through_links) {
    SKIP_FOR_WINDOWS_PROGRAM("no POSIX signals there; tests/windows/run sends Ctrl-C");
    for (int signal_number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(support::signal_name(signal_number));
        const std::string dir = scratch_dir();
        ASSERT_EQ(symlink("p.png", (dir + "/snapshot-link").c_str()), 0);
        ASSERT_EQ(symlink("t.txt", (dir + "/transcript-link").c_str()), 0);
        run_options options = options_for("", {setting(snapshot, dir + "/snapshot-link"),
                                               setting(transcript, dir + "/transcript-link")});
        options.args.clear();
        options.stdin_data = data_points;
        options.interrupt.signal = signal_number;
        options.interrupt.at = [](const end_to_end::system_call& call) {
            return call.number == SYS_read && call.args[0] == 0;
        };
        const run_result r = run_kurvo(options);
        ASSERT_FALSE(r.timed_out);
        EXPECT_TRUE(r.interrupted);
        EXPECT_EQ(r.status, 128 + signal_number) << r.err;
        EXPECT_EQ(names_below(dir), (std::vector<std::string>{"snapshot-link", "transcript-link"}));
    }
}

INSTANTIATE_TEST_SUITE_P(all, ending_signal,
                         testing::Combine(testing::ValuesIn(support::ending_signals()),
                                          testing::Values(moment::reading_the_data,
                                                          moment::writing_the_snapshot,
                                                          moment::writing_in_place)),
                         [](const testing::TestParamInfo<signal_param>& info) {
                             return support::signal_name(std::get<0>(info.param)) + "_" +
                                    moment_names[static_cast<int>(std::get<1>(info.param))];
                         });

// A signal the run was started with ignored (nohup, a shell's trap '' INT,
// the interrupt a background job ignores) does not end it: the run goes on
// and writes its files.
TEST(ignored_signal, sent_while_the_data_are_read_ends_nothing) {
    SKIP_FOR_WINDOWS_PROGRAM("no POSIX signals there");
    for (int signal_number : {SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGUSR1, SIGRTMIN}) {
        SCOPED_TRACE(support::signal_name(signal_number));
        const std::string dir = scratch_dir();
        run_options options = options_for(
            "", {setting(snapshot, dir + "/p.png"), setting(transcript, dir + "/t.txt")});
        options.args.clear();
        options.stdin_data = data_points;
        options.ignored = {signal_number};
        options.interrupt.signal = signal_number;
        options.interrupt.at = [](const end_to_end::system_call& call) {
            return call.number == SYS_read && call.args[0] == 0;
        };
        const run_result r = run_kurvo(options);
        ASSERT_FALSE(r.timed_out);
        EXPECT_TRUE(r.interrupted) << "the signal was never sent";
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(holds_output(read_file(dir + "/p.png"), snapshot));
        EXPECT_TRUE(holds_output(read_file(dir + "/t.txt"), transcript));
    }
}

}  // namespace
