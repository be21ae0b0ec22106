#include "descriptors.hpp"

#include "platform.hpp"

namespace etape3 {

byte_source::got descriptor_source::read(unsigned char* buffer, std::size_t size) {
    const auto chunk = platform::read_some(fd_, buffer, size);
    return {chunk.value, chunk.error};
}

int descriptor_sink::write(const char* data, std::size_t size) {
    return platform::write_all(fd_, data, size);
}

}  // namespace etape3
