#include "platform.hpp"

#include <cerrno>
#include <climits>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace etape3::platform {

#ifdef _WIN32

void use_binary_standard_streams() {
    for (int fd : {0, 1, 2})
        _setmode(fd, _O_BINARY);
}

bool is_terminal(int fd) {
    return _isatty(fd) != 0;
}

int open_for_reading(const char* path) {
    return _open(path, _O_RDONLY | _O_BINARY);
}

void close_descriptor(int fd) {
    _close(fd);
}

std::ptrdiff_t read_some(int fd, void* buffer, std::size_t size) {
    return _read(fd, buffer, static_cast<unsigned>(size < INT_MAX ? size : INT_MAX));
}

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const int done = _write(fd, data, static_cast<unsigned>(size < INT_MAX ? size : INT_MAX));
        if (done < 0) return false;
        if (done == 0) {
            errno = ENOSPC;  // a device that accepts nothing more
            return false;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

#else

void use_binary_standard_streams() {}

bool is_terminal(int fd) {
    return isatty(fd) != 0;
}

int open_for_reading(const char* path) {
    int fd;
    do
        fd = open(path, O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);  // opening a FIFO waits for its writer
    return fd;
}

void close_descriptor(int fd) {
    close(fd);
}

std::ptrdiff_t read_some(int fd, void* buffer, std::size_t size) {
    ssize_t got;
    do
        got = read(fd, buffer, size);
    while (got < 0 && errno == EINTR);
    return got;
}

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t done = write(fd, data, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (done == 0) {
            errno = ENOSPC;
            return false;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

#endif

std::string error_text(int error) {
    return std::strerror(error);
}

bool is_broken_pipe(int error) {
    return error == EPIPE;
}

}  // namespace etape3::platform
