#include "descriptors.hpp"

#include "console.hpp"
#include "files.hpp"
#include "pipes.hpp"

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
    return letters_.write(data, size);
}

int descriptor_sink::text_sink::write(const char* data, std::size_t size) {
    return platform::write_text(fd_, {data, size});
}

}  // namespace etape3
