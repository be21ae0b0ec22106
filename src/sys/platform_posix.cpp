// The operating-system calls on POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "locale.hpp"
#include "platform.hpp"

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

sys_result<int> open_retrying(const std::string& path, int flags, mode_t mode = 0) {
    for (;;) {
        const int fd = open(path.c_str(), flags | O_CLOEXEC, mode);
        if (fd >= 0) return {fd, 0};
        if (errno != EINTR) return {-1, errno};
    }
}

}  // namespace

int prepare_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free descriptor, so fd itself, as 0 to 2 are filled in order.
        const auto null = open_retrying("/dev/null", O_RDONLY | O_NOCTTY);
        if (!null.ok()) return null.error;
        if (null.value != fd) {
            dup2(null.value, fd);
            close(null.value);
        }
        fcntl(fd, F_SETFD, 0);
    }
    std::signal(SIGXFSZ, SIG_IGN);
    return 0;
}

std::vector<std::string> arguments(int argc, char** argv) {
    return {argv, argv + argc};
}

void write_error_line(std::string_view line) {
    const std::string text = std::string(line) + "\n";
    write_all(2, text.data(), text.size());
}

bool is_terminal(int fd) {
    return isatty(fd) != 0;
}

std::optional<std::string> environment_variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

bool text_is_utf8() {
    return locale_is_utf8();
}

bool system_language_is_french() {
    return false;
}

int write_text(int fd, std::string_view text) {
    return write_all(fd, text.data(), text.size());
}

bool is_pipe_or_file(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 &&
           (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISREG(st.st_mode));
}

sys_result<int> open_for_reading(const std::string& path) {
    return open_retrying(path, O_RDONLY);
}

sys_result<int> open_without_waiting(const std::string& path) {
    return open_retrying(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
}

bool is_file_at(int fd, const std::string& path) {
    struct stat a;
    struct stat b;
    return fstat(fd, &a) == 0 && stat(path.c_str(), &b) == 0 && S_ISREG(a.st_mode) &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void close_descriptor(int fd) {
    close(fd);
}

void enlarge_pipe(int fd) {
#ifdef F_SETPIPE_SZ
    constexpr int size = 1 << 20;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return;
    if (fcntl(fd, F_GETPIPE_SZ) < size) fcntl(fd, F_SETPIPE_SZ, size);
#else
    (void)fd;
#endif
}

int close_standard_output() {
    // Linux releases the descriptor even when close reports EINTR.
    return close(standard_output) == 0 || errno == EINTR ? 0 : errno;
}

bool is_own_output(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) return false;
    for (const int output : {1, 2}) {
        struct stat other;
        if (fstat(output, &other) == 0 && other.st_dev == st.st_dev && other.st_ino == st.st_ino)
            return true;
    }
    return false;
}

int random_bytes(void* buffer, std::size_t size) {
    // getentropy(3) gives at most 256 bytes a call, from the kernel's
    // generator, with no descriptor to open and nothing to exhaust.
    constexpr std::size_t most = 256;
    auto* p = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const std::size_t part = size < most ? size : most;
        if (getentropy(p, part) != 0) return errno;
        p += part;
        size -= part;
    }
    return 0;
}

bool is_dangling_link(const std::string& path) {
    struct stat link;
    struct stat target;
    return lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
           stat(path.c_str(), &target) != 0 && errno == ENOENT;
}

bool same_file(int fd, int other) {
    struct stat a;
    struct stat b;
    return fstat(fd, &a) == 0 && fstat(other, &b) == 0 && S_ISREG(a.st_mode) &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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

}  // namespace etape3::platform
