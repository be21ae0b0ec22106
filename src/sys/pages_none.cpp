// Systems whose pipes only copy: every byte goes through write().
#include <cerrno>

#include "platform.hpp"

namespace etape3::platform {

bool pipe_takes_pages(int) {
    return false;
}

char* map_pages(std::size_t) {
    return nullptr;
}

void unmap_pages(char*, std::size_t) {}

sys_result<std::size_t> lend_pages(int, const byte_piece*, std::size_t) {
    return {0, ENOSYS};
}

}  // namespace etape3::platform
