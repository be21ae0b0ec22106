#include "descriptors.hpp"

#include "platform.hpp"

namespace etape3 {

byte_source::got descriptor_source::read(unsigned char* buffer, std::size_t size) {
    const auto chunk = platform::read_some(fd_, buffer, size);
    return {chunk.value, chunk.error};
}

descriptor_sink::descriptor_sink(int fd, content what) : fd_(fd), what_(what) {
    if (what_ == content::bytes) platform::enlarge_pipe(fd_);
}

int descriptor_sink::write(const char* data, std::size_t size) {
    if (what_ == content::bytes) return platform::write_all(fd_, data, size);
    // Blocks end anywhere: a letter cut at the end waits for the rest.
    partial_.append(data, size);
    std::size_t whole = partial_.size();
    for (std::size_t back = 1; back <= 3 && back <= partial_.size(); ++back) {
        const auto c = static_cast<unsigned char>(partial_[partial_.size() - back]);
        if ((c & 0xC0) == 0x80) continue;
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (length > back) whole = partial_.size() - back;
        break;
    }
    const int error = platform::write_text(fd_, std::string_view(partial_).substr(0, whole));
    partial_.erase(0, whole);
    return error;
}

}  // namespace etape3
