// What errno values mean, the same on every system.
#include <cerrno>
#include <cstring>

#include "platform.hpp"

namespace etape3::platform {

std::string error_text(int error) {
    return std::strerror(error);
}

bool is_broken_pipe(int error) {
    return error == EPIPE;
}

bool is_resource_failure(int error) {
    return error == EMFILE || error == ENFILE || error == ENOMEM || error == EIO ||
           error == ENOBUFS;
}

}  // namespace etape3::platform
