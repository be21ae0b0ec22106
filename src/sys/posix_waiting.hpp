// Waiting on a non-blocking descriptor, for the POSIX files of this folder.
#pragma once

#include <poll.h>

#include <cerrno>

namespace etape3::platform {

// After EAGAIN on a non-blocking descriptor: waits until it is ready.
inline void wait_until_ready(int fd, short events) {
    pollfd ready{fd, events, 0};
    while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
    }
}

inline bool would_block(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

}  // namespace etape3::platform
