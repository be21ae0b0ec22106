// The links of a name followed, as open(2) follows them, to what it names.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#ifdef __linux__
#include <sys/vfs.h>
#endif

#include "whole_file_posix.hpp"

namespace etape3::platform::whole_file_parts {

namespace {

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

}  // namespace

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

}  // namespace etape3::platform::whole_file_parts
