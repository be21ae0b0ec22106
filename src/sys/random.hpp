// The operating system's source of random bytes.
#pragma once

#include <cstddef>

namespace etape3::platform {

// Fills buffer: 0, or the errno of the failure.
int random_bytes(void* buffer, std::size_t size);

}  // namespace etape3::platform
