#include "input.hpp"

#include <cerrno>
#include <cstring>

#include "platform.hpp"

namespace etape3 {

std::span<const unsigned char> record_reader::next_records() {
    std::memmove(buffer_, buffer_ + whole_, kept_);
    whole_ = 0;
    for (;;) {
        const std::ptrdiff_t got = platform::read_some(fd_, buffer_ + kept_, capacity - kept_);
        if (got <= 0) {
            if (got < 0) error_ = errno;
            return {};
        }
        const std::size_t filled = kept_ + static_cast<std::size_t>(got);
        kept_ = filled % record_size;
        whole_ = filled - kept_;
        if (whole_ > 0) return {buffer_, whole_};
    }
}

}  // namespace etape3
