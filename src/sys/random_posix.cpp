// Random bytes on POSIX systems.
#include <unistd.h>

#include <cerrno>

#include "random.hpp"

namespace etape3::platform {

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

}  // namespace etape3::platform
