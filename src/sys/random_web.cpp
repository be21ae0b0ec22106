#include <emscripten/emscripten.h>

#include <cerrno>

#include "random.hpp"

namespace {

// The browser's generator, which the Web Crypto API gives at most 65536
// bytes a call; 0, or 1 where the page has none. JavaScript, which
// clang-format would break.
// clang-format off
EM_JS(int, browser_random_bytes, (unsigned char* buffer, std::size_t size), {
    if (typeof crypto === "undefined" || !crypto.getRandomValues) return 1;
    for (let at = 0; at < size; at += 65536)
        crypto.getRandomValues(HEAPU8.subarray(buffer + at, buffer + Math.min(size, at + 65536)));
    return 0;
});
// clang-format on

}  // namespace

namespace etape3::platform {

int random_bytes(void* buffer, std::size_t size) {
    return browser_random_bytes(static_cast<unsigned char*>(buffer), size) == 0 ? 0 : ENOSYS;
}

}  // namespace etape3::platform
