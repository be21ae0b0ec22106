// Whole files on POSIX systems: an anonymous file (O_TMPFILE) that linkat(2)
// names on Linux, so that no kill, neighbour or other process with the same
// PID can leave or take a temporary name; elsewhere, or where the file
// system refuses O_TMPFILE, a short random name made with O_EXCL, removed
// on SIGINT, SIGTERM and SIGHUP.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <utility>

#include "files.hpp"
#include "random.hpp"
#include "whole_file.hpp"

namespace etape3::platform {

namespace {

// ---------------------------------------------------------------- names

// "dir/k.conf" as "dir/" and "k.conf".
std::pair<std::string, std::string> split_path(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string folder_of(const std::string& path) {
    const std::string folder = split_path(path).first;
    return folder.empty() ? "." : folder;
}

// Ten letters or digits that nobody can guess: a neighbour cannot plant
// the name beforehand, and two programs with one PID never share one.
std::string random_name() {
    constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[10];
    if (random_bytes(bytes, sizeof bytes) != 0) {
        // O_EXCL keeps a guessed name harmless; only the retries would suffer.
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        static unsigned long long counter = 0;
        unsigned long long x = static_cast<unsigned long long>(now.tv_nsec) ^
                               (static_cast<unsigned long long>(getpid()) << 32) ^ ++counter;
        for (unsigned char& b : bytes) {
            x = x * 6364136223846793005ULL + 1442695040888963407ULL;
            b = static_cast<unsigned char>(x >> 56);
        }
    }
    std::string name = ".tmp-";
    for (const unsigned char b : bytes)
        name += letters[b % (sizeof letters - 1)];
    return name;
}

int open_retrying(const char* path, int flags, mode_t mode = 0) {
    for (;;) {
        const int fd = open(path, flags | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

// close(2) has released the descriptor even when it reports EINTR.
int close_checked(int fd) {
    return close(fd) == 0 || errno == EINTR ? 0 : errno;
}

int fsync_retrying(int fd) {
    while (fsync(fd) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

bool same_identity(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether path, now, names the file open at fd.
bool names_file(const std::string& path, int fd) {
    struct stat a;
    struct stat b;
    return lstat(path.c_str(), &a) == 0 && fstat(fd, &b) == 0 && same_identity(a, b);
}

// ---------------------------------------------------------------- signals

// The temporary names that a signal must take away: cle makes two files.
constexpr int slot_count = 2;
char pending[slot_count][PATH_MAX];
volatile sig_atomic_t pending_set[slot_count];
constexpr int cleaned_signals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void remove_pending_and_die(int signal) {
    for (int i = 0; i < slot_count; ++i) {
        if (pending_set[i] != 0) unlink(pending[i]);
    }
    // The handler was reset to the default: the signal now ends the program.
    raise(signal);
}

void remove_on_signals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (const int signal : cleaned_signals) {
        struct sigaction before {};
        // A signal ignored by whoever started the program (nohup) stays ignored.
        if (sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = remove_pending_and_die;
        action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

int take_slot(const std::string& name) {
    if (name.size() >= PATH_MAX) return -1;
    for (int i = 0; i < slot_count; ++i) {
        if (pending_set[i] != 0) continue;
        std::memcpy(pending[i], name.c_str(), name.size() + 1);
        pending_set[i] = 1;
        return i;
    }
    return -1;
}

void free_slot(int& slot) {
    if (slot >= 0) pending_set[slot] = 0;
    slot = -1;
}

// ---------------------------------------------------------------- targets

// What a name given points to, once every link is followed.
struct destination {
    enum class what { absent, regular, stream } kind = what::absent;
    std::string path;  // the file to make or replace
    mode_t mode = 0;   // of a regular file
    int fd = -1;       // of a stream, opened
    int error = 0;
};

destination refused(int error) {
    destination none;
    none.error = error;
    return none;
}

bool all_digits(const std::string& text) {
    if (text.empty() || text.size() > 9) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Whether the link is one of /proc's, whose target may be no path at all
// ("pipe:[1234]"): it is opened, never read as a name.
bool in_proc(const std::string& link) {
#ifdef __linux__
    constexpr long proc_super_magic = 0x9fa0;
    struct statfs fs;
    return statfs(folder_of(link).c_str(), &fs) == 0 &&
           static_cast<long>(fs.f_type) == proc_super_magic;
#else
    (void)link;
    return false;
#endif
}

// A link in a folder "fd" of /proc that names one of the program's own
// descriptors: that descriptor, else -1.
int own_descriptor(const std::string& link) {
#ifdef __linux__
    const auto [folder, name] = split_path(link);
    if (!all_digits(name) || folder.size() < 4 || folder.compare(folder.size() - 4, 4, "/fd/") != 0)
        return -1;
    if (!in_proc(link)) return -1;
    const int fd = std::stoi(name);
    struct stat named;
    struct stat open_here;
    if (stat(link.c_str(), &named) != 0 || fstat(fd, &open_here) != 0 ||
        !same_identity(named, open_here))
        return -1;
    return fd;
#else
    (void)link;
    return -1;
#endif
}

destination stream_at(const std::string& path, int own) {
    destination found{.kind = destination::what::stream, .path = path};
    // A descriptor of the program's own is written where it stands: a
    // file opened for appending is appended to, a socket works.
    found.fd = own >= 0 ? fcntl(own, F_DUPFD_CLOEXEC, 3)
                        : open_retrying(path.c_str(), O_WRONLY | O_NOCTTY);
    if (found.fd < 0) found.error = errno;
    return found;
}

// Follows the links of path one by one, as open(2) would, to what it names.
// A private file follows them only to one of the program's own pipes or
// sockets: any other name that exists, a dangling link too, is refused.
destination find_target(const std::string& path, file_kind kind) {
    const bool replacing = kind == file_kind::replacing;
    std::string at = path;
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st;
        if (lstat(at.c_str(), &st) != 0) {
            if (errno != ENOENT) return refused(errno);
            if (!replacing && hops > 0) return refused(EEXIST);
            return {.kind = destination::what::absent, .path = at};
        }
        if (S_ISLNK(st.st_mode)) {
            if (const int own = own_descriptor(at); own >= 0) {
                struct stat behind;
                if (!replacing && (fstat(own, &behind) != 0 ||
                                   !(S_ISFIFO(behind.st_mode) || S_ISSOCK(behind.st_mode))))
                    return refused(EEXIST);
                return stream_at(at, own);
            }
            // Followed to its end, so that /dev/stdout reaches the program's
            // own descriptor behind /proc/self/fd/1.
            struct stat behind;
            if (replacing && in_proc(at) && stat(at.c_str(), &behind) == 0 &&
                !S_ISREG(behind.st_mode) && !S_ISDIR(behind.st_mode))
                return stream_at(at, -1);
            char link[PATH_MAX];
            const ssize_t size = readlink(at.c_str(), link, sizeof link);
            if (size < 0) return refused(errno);
            if (static_cast<std::size_t>(size) == sizeof link) return refused(ENAMETOOLONG);
            const std::string next(link, static_cast<std::size_t>(size));
            at = next.starts_with('/') ? next : split_path(at).first + next;
            continue;
        }
        if (S_ISDIR(st.st_mode)) return refused(EISDIR);
        if (!replacing) {
            const bool device = S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode);
            return refused(device && hops == 0 ? ENODEV : EEXIST);
        }
        if (S_ISREG(st.st_mode))
            return {.kind = destination::what::regular, .path = at, .mode = st.st_mode & 07777};
        return stream_at(at, -1);
    }
    return refused(ELOOP);
}

// Whether the user may write the file at path, as the shell's ">" asks:
// opening it for writing changes nothing in it.
int writable(const std::string& path) {
    const int fd = open_retrying(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno;
    close(fd);
    return 0;
}

// ---------------------------------------------------------------- making

#ifdef O_TMPFILE
std::string descriptor_path(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// A file without a name in folder, or -1 where the system or the file
// system has none: then a named temporary file does.
int anonymous_file(const std::string& folder, mode_t mode, int& error) {
    const int fd = open_retrying(folder.c_str(), O_TMPFILE | O_WRONLY, mode);
    if (fd < 0) {
        error = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? 0 : errno;
        return -1;
    }
    // linkat(2) names it through /proc, without privileges.
    struct stat st;
    if (lstat(descriptor_path(fd).c_str(), &st) != 0) {
        close(fd);
        error = 0;
        return -1;
    }
    return fd;
}

// Gives the anonymous file at fd the name path, never replacing a file:
// 0, or the errno. A reply lost on a network file system after the link
// was made (EEXIST, or EINTR then EEXIST) is told from a real one by the
// file that the name holds.
int link_anonymous(int fd, const std::string& path) {
    for (;;) {
        if (linkat(AT_FDCWD, descriptor_path(fd).c_str(), AT_FDCWD, path.c_str(),
                   AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno == EINTR) continue;
        const int error = errno;
        return error == EEXIST && names_file(path, fd) ? 0 : error;
    }
}
#endif

int link_named(const std::string& from, const std::string& to) {
    for (;;) {
        if (link(from.c_str(), to.c_str()) == 0) return 0;
        if (errno == EINTR) continue;
        const int error = errno;
        if (error == EEXIST) {
            struct stat a;
            struct stat b;
            if (lstat(from.c_str(), &a) == 0 && lstat(to.c_str(), &b) == 0 && same_identity(a, b))
                return 0;
        }
        return error;
    }
}

int rename_retrying(const std::string& from, const std::string& to) {
    for (;;) {
        if (rename(from.c_str(), to.c_str()) == 0) return 0;
        if (errno != EINTR) return errno;
        // Interrupted on a network file system after it was done.
        struct stat st;
        if (lstat(from.c_str(), &st) != 0 && errno == ENOENT) return 0;
    }
}

int unlink_retrying(const std::string& path) {
    for (;;) {
        if (unlink(path.c_str()) == 0 || errno == ENOENT) return 0;
        if (errno != EINTR) return errno;
    }
}

// The new name made durable, where the system allows it.
void sync_folder(const std::string& path) {
    const int folder = open_retrying(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (folder < 0) return;
    fsync(folder);
    close(folder);
}

}  // namespace

whole_file::started whole_file::start(const std::string& path, file_kind kind) {
    started made;
    const auto failed = [&made](int error, bool in_folder = false) {
        return failed_start(made, error, in_folder);
    };
    if (path.empty()) return failed(ENOENT);
    if (path.back() == '/') return failed(EISDIR);
    const bool replacing = kind == file_kind::replacing;
    const destination found = find_target(path, kind);
    if (found.error != 0) return failed(found.error);
    whole_file& file = made.file;
    file.private_ = !replacing;
    file.target_ = found.path;
    if (found.kind == destination::what::stream) {
        file.fd_ = found.fd;
        file.stream_ = true;
        return made;
    }
    const bool replaces = found.kind == destination::what::regular;
    if (replaces) {
        if (const int error = writable(found.path); error != 0) return failed(error);
    }
    const mode_t mode = kind == file_kind::private_new ? 0600 : 0666;
#ifdef O_TMPFILE
    int unnamed_error = 0;
    file.fd_ = anonymous_file(folder_of(found.path), mode, unnamed_error);
    if (unnamed_error != 0) return failed(unnamed_error, replaces);
#endif
    if (file.fd_ < 0) {
        remove_on_signals();
        int error = EEXIST;
        for (int attempt = 0; error == EEXIST && attempt < 100; ++attempt) {
            std::string name = split_path(found.path).first + random_name();
            file.fd_ = open_retrying(name.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, mode);
            error = file.fd_ >= 0 ? 0 : errno;
            if (error == 0) file.temporary_ = std::move(name);
        }
        if (error != 0) return failed(error, replaces);
        file.slot_ = take_slot(file.temporary_);
    }
    // The mode of the file replaced, which the umask did not make.
    if (replaces && fchmod(file.fd_, found.mode) != 0) return failed(errno);
    return made;
}

whole_file::signals_held::signals_held() {
    static_assert(sizeof before_ >= sizeof(sigset_t));
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : cleaned_signals)
        sigaddset(&held, signal);
    sigset_t before;
    sigemptyset(&before);
    sigprocmask(SIG_BLOCK, &held, &before);
    std::memcpy(before_, &before, sizeof before);
}

whole_file::signals_held::~signals_held() {
    sigset_t before;
    std::memcpy(&before, before_, sizeof before);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void whole_file::abandon() noexcept {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
    free_slot(slot_);
}

void whole_file::unmake() noexcept {
    if (!finished_ || stream_) return;
    struct stat st;
    if (lstat(target_.c_str(), &st) == 0 && static_cast<long long>(st.st_dev) == identity_[0] &&
        static_cast<long long>(st.st_ino) == identity_[1])
        unlink(target_.c_str());
    finished_ = false;
}

int whole_file::finish() {
    if (fd_ < 0) return EBADF;
    if (stream_) {
        const int error = close_checked(fd_);
        fd_ = -1;
        finished_ = error == 0;
        return error;
    }
    if (const int error = fsync_retrying(fd_); error != 0) {
        abandon();
        return error;
    }
    struct stat st;
    if (fstat(fd_, &st) != 0) {
        const int error = errno;
        abandon();
        return error;
    }
    identity_[0] = static_cast<long long>(st.st_dev);
    identity_[1] = static_cast<long long>(st.st_ino);
    const signals_held hold;
    int error = 0;
    if (temporary_.empty()) {
#ifdef O_TMPFILE
        if (private_) {
            // Named at once: the name is the file's first and only one.
            error = link_anonymous(fd_, target_);
            if (error == 0) {
                error = close_checked(fd_);
                fd_ = -1;
                if (error != 0) unlink_retrying(target_);
            }
        } else {
            // A name of its own first, since linkat(2) never replaces a file.
            for (int attempt = 0; attempt < 100; ++attempt) {
                temporary_ = split_path(target_).first + random_name();
                error = link_anonymous(fd_, temporary_);
                if (error != EEXIST) break;
            }
            if (error != 0) temporary_.clear();
        }
#endif
    }
    if (error == 0 && !temporary_.empty()) {
        if (fd_ >= 0) {
            error = close_checked(fd_);
            fd_ = -1;
        }
        if (error == 0)
            error =
                private_ ? link_named(temporary_, target_) : rename_retrying(temporary_, target_);
        if (error == 0 && private_ && unlink_retrying(temporary_) != 0) leftover_ = temporary_;
        if (error != 0) unlink(temporary_.c_str());
        temporary_.clear();
        free_slot(slot_);
    }
    if (error != 0) {
        abandon();
        return error;
    }
    finished_ = true;
    sync_folder(target_);
    return 0;
}

}  // namespace etape3::platform
