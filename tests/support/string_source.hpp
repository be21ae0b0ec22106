// An input source that hands out bytes from memory, for tests.
#pragma once

#include <algorithm>
#include <string>

#include "input.hpp"

namespace testing_support {

// Reads of `chunk` bytes at most: 4,999 unless asked, a size prime to 8,
// so that records cross them.
class string_source final : public etape3::byte_source {
  public:
    explicit string_source(std::string bytes, std::size_t chunk = 4999)
        : bytes_(std::move(bytes)), chunk_(chunk) {}
    got read(unsigned char* buffer, std::size_t size) override {
        const std::size_t part = std::min({size, bytes_.size() - at_, chunk_});
        std::copy_n(bytes_.data() + at_, part, buffer);
        at_ += part;
        return {part, 0};
    }

  private:
    std::string bytes_;
    std::size_t chunk_;
    std::size_t at_ = 0;
};

}  // namespace testing_support
