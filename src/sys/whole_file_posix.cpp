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
#include "whole_file_posix.hpp"

namespace etape3::platform {

using namespace whole_file_parts;

namespace {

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
        // A signal that comes as the name is made waits until it is recorded,
        // so that the handler finds the name to take away.
        const signals_held hold;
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
