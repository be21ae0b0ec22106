#include "output.hpp"

#include <algorithm>
#include <cerrno>

#include "platform.hpp"

namespace etape3 {

bool descriptor_sink::write(const char* data, std::size_t size) {
    if (platform::write_all(fd_, data, size)) return true;
    error_ = errno;
    return false;
}

void output_buffer::write(std::string_view text) {
    while (!text.empty()) {
        const std::size_t size = std::min(text.size(), capacity);
        char* p = room(size);
        std::copy_n(text.data(), size, p);
        commit(p + size);
        text.remove_prefix(size);
    }
}

void output_buffer::flush() {
    const auto size = static_cast<std::size_t>(end_ - buffer_);
    if (size > 0 && !failed_ && !sink_.write(buffer_, size)) failed_ = true;
    end_ = buffer_;
}

}  // namespace etape3
