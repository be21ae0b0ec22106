// Names, and calls made again when a signal interrupts them.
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

#include "random.hpp"

#include "whole_file_posix.hpp"

namespace etape3::platform::whole_file_parts {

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

int open_retrying(const char* path, int flags, mode_t mode) {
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

}  // namespace etape3::platform::whole_file_parts
