// Whole folders on POSIX systems: made by mkdtemp(3) beside their name,
// then named by renameat2(2) with RENAME_NOREPLACE, or, where the file
// system has no such rename, by rename(2) once the name is seen free.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files.hpp"
#include "whole_folder.hpp"

namespace etape3::platform {

namespace {

std::string parent_of(const std::string& path) {
    const auto slash = path.find_last_not_of('/') == std::string::npos
                           ? std::string::npos
                           : path.rfind('/', path.find_last_not_of('/'));
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

int sync_path(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    close(fd);
    return error;
}

// The mode that the umask leaves of `mode`, read without changing it for
// long: a program with one thread, as cle is.
mode_t with_umask(mode_t mode) {
    const mode_t mask = umask(0);
    umask(mask);
    return mode & ~mask;
}

}  // namespace

whole_folder::started whole_folder::start(const std::string& path) {
    started made;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) {
        made.error = EEXIST;
        return made;
    }
    made.folder.held_ = std::make_unique<whole_file::signals_held>();
    std::string pattern = parent_of(path) + "/.tmp-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        made.error = errno;
        made.folder.held_.reset();
        return made;
    }
    made.folder.path_ = path;
    made.folder.temporary_ = pattern;
    return made;
}

// Each name is noted before it is made, so that no allocation that fails
// after the making leaves it behind.
int whole_folder::add_folder(const std::string& relative) {
    const std::string path = temporary_ + "/" + relative;
    made_.push_back(relative + "/");
    if (mkdir(path.c_str(), 0777) != 0) {
        const int error = errno;
        made_.pop_back();
        return error;
    }
    return 0;
}

int whole_folder::add_file(const std::string& relative, std::string_view bytes, bool private_file) {
    const std::string path = temporary_ + "/" + relative;
    made_.push_back(relative);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                        private_file ? 0600 : 0666);
    if (fd < 0) {
        const int error = errno;
        made_.pop_back();
        return error;
    }
    int error = write_all(fd, bytes.data(), bytes.size());
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}

int whole_folder::finish() {
    int error = 0;
    // Folders before the files in them were added; synced deepest first.
    for (auto it = made_.rbegin(); error == 0 && it != made_.rend(); ++it)
        if (it->ends_with('/')) error = sync_path(temporary_ + "/" + *it);
    if (error == 0) error = sync_path(temporary_);
    // mkdtemp made it for its owner alone: the class is to be handed out.
    if (error == 0 && chmod(temporary_.c_str(), with_umask(0777)) != 0) error = errno;
    if (error == 0 &&
        renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) != 0) {
        error = errno;
        if (error == EINVAL || error == ENOSYS) {
            struct stat st;
            error = lstat(path_.c_str(), &st) == 0                   ? EEXIST
                    : rename(temporary_.c_str(), path_.c_str()) != 0 ? errno
                                                                     : 0;
        }
    }
    if (error == 0) {
        finished_ = true;
        sync_path(parent_of(path_));
    }
    abandon();
    return error;
}

void whole_folder::abandon() noexcept {
    if (!finished_ && !temporary_.empty()) {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
            const std::string path = temporary_ + "/" + *it;
            if (it->ends_with('/'))
                rmdir(path.c_str());
            else
                unlink(path.c_str());
        }
        rmdir(temporary_.c_str());
    }
    temporary_.clear();
    made_.clear();
    held_.reset();
}

}  // namespace etape3::platform
