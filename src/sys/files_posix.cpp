// Files and descriptors on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files.hpp"

namespace etape3::platform {

namespace {

// After EAGAIN on a non-blocking descriptor: waits until it is ready.
void wait_until_ready(int fd, short events) {
    pollfd ready{fd, events, 0};
    while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
    }
}

bool would_block(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

sys_result<int> open_retrying(const std::string& path, int flags) {
    for (;;) {
        const int fd = open(path.c_str(), flags | O_CLOEXEC);
        if (fd >= 0) return {fd, 0};
        if (errno != EINTR) return {-1, errno};
    }
}

bool is_same_inode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

sys_result<int> open_for_reading(const std::string& path) {
    return open_retrying(path, O_RDONLY);
}

sys_result<int> open_without_waiting(const std::string& path) {
    return open_retrying(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
}

void close_descriptor(int fd) {
    close(fd);
}

sys_result<std::size_t> read_some(int fd, void* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = read(fd, buffer, size);
        if (got >= 0) return {static_cast<std::size_t>(got), 0};
        if (errno == EINTR) continue;
        if (!would_block(errno)) return {0, errno};
        wait_until_ready(fd, POLLIN);
    }
}

int write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t done = write(fd, data, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            if (!would_block(errno)) return errno;
            wait_until_ready(fd, POLLOUT);
            continue;
        }
        if (done == 0) return ENOSPC;
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return 0;
}

bool is_file_at(int fd, const std::string& path) {
    struct stat a;
    struct stat b;
    return fstat(fd, &a) == 0 && stat(path.c_str(), &b) == 0 && S_ISREG(a.st_mode) &&
           is_same_inode(a, b);
}

bool same_file(int fd, int other) {
    struct stat a;
    struct stat b;
    return fstat(fd, &a) == 0 && fstat(other, &b) == 0 && S_ISREG(a.st_mode) && is_same_inode(a, b);
}

bool holds_data(int fd, int wait_ms) {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    if (S_ISREG(st.st_mode)) {
        const off_t at = lseek(fd, 0, SEEK_CUR);
        return at >= 0 && st.st_size > at;
    }
    if (!S_ISFIFO(st.st_mode) && !S_ISSOCK(st.st_mode)) return false;
    pollfd ready{fd, POLLIN, 0};
    int got;
    while ((got = poll(&ready, 1, wait_ms)) < 0 && errno == EINTR) {
    }
    if (got <= 0 || (ready.revents & POLLIN) == 0) return false;
    // A socket at its end is readable too, with nothing to read.
    if (!S_ISSOCK(st.st_mode)) return true;
    char byte;
    return recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

bool is_own_output(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) return false;
    for (const int output : {standard_output, standard_error}) {
        struct stat other;
        if (fstat(output, &other) == 0 && is_same_inode(other, st)) return true;
    }
    return false;
}

std::vector<std::string> names_in_current_folder() {
    return names_in_folder(".");
}

std::vector<std::string> names_in_folder(const std::string& path) {
    std::vector<std::string> names;
    DIR* folder = opendir(path.c_str());
    if (folder == nullptr) return names;
    while (const dirent* entry = readdir(folder))
        names.emplace_back(entry->d_name);
    closedir(folder);
    return names;
}

bool is_dangling_link(const std::string& path) {
    struct stat link;
    struct stat target;
    return lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
           stat(path.c_str(), &target) != 0 && errno == ENOENT;
}

bool is_symbolic_link(const std::string& path) {
    struct stat link;
    return lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
}

bool is_folder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool may_run_as_program(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (st.st_mode & 0111) != 0;
}

bool is_regular_file(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

int rewind_file(int fd) {
    return lseek(fd, 0, SEEK_SET) == 0 ? 0 : errno;
}

}  // namespace etape3::platform
