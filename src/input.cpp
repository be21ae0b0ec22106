#include "input.hpp"

#include <cstring>

#include "platform.hpp"

namespace etape3 {

std::span<const unsigned char> record_reader::next_records() {
    std::memmove(buffer_.get(), buffer_.get() + whole_, kept_);
    whole_ = 0;
    for (;;) {
        const auto got = platform::read_some(fd_, buffer_.get() + kept_, capacity - kept_);
        if (!got.ok() || got.value == 0) {
            error_ = got.error;
            return {};
        }
        const std::size_t filled = kept_ + got.value;
        kept_ = filled % record_size;
        whole_ = filled - kept_;
        if (whole_ > 0) return {buffer_.get(), whole_};
    }
}

}  // namespace etape3
