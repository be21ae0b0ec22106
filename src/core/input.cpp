#include "input.hpp"

#include <cstring>

namespace etape3 {

std::span<const unsigned char> record_reader::next_records() {
    std::memmove(buffer_.get(), buffer_.get() + whole_, kept_);
    whole_ = 0;
    for (;;) {
        const auto got = source_.read(buffer_.get() + kept_, capacity - kept_);
        if (got.error != 0 || got.size == 0) {
            error_ = got.error;
            return {};
        }
        const std::size_t filled = kept_ + got.size;
        kept_ = filled % record_size;
        whole_ = filled - kept_;
        if (whole_ > 0) return {buffer_.get(), whole_};
    }
}

}  // namespace etape3
