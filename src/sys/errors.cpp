#include "errors.hpp"

#include <cerrno>

namespace etape3::platform {

bool is_broken_pipe(int error) {
    return error == EPIPE;
}

bool is_resource_failure(int error) {
    return error == EMFILE || error == ENFILE || error == ENOMEM || error == EIO ||
           error == ENOBUFS;
}

}  // namespace etape3::platform
