// Random bytes on Windows.
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <cerrno>

#include "random.hpp"

namespace etape3::platform {

int random_bytes(void* buffer, std::size_t size) {
    return BCryptGenRandom(nullptr, static_cast<PUCHAR>(buffer), static_cast<ULONG>(size),
                           BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0
               ? 0
               : EIO;
}

}  // namespace etape3::platform
