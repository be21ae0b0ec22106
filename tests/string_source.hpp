// An input source that hands out bytes from memory, for tests.
#pragma once

#include <algorithm>
#include <string>

#include "input.hpp"

namespace testing_support {

// Reads of a few thousand bytes at a time, so that records cross them.
class string_source final : public etape3::byte_source {
  public:
    explicit string_source(std::string bytes) : bytes_(std::move(bytes)) {}
    got read(unsigned char* buffer, std::size_t size) override {
        const std::size_t part = std::min({size, bytes_.size() - at_, std::size_t{5000}});
        std::copy_n(bytes_.data() + at_, part, buffer);
        at_ += part;
        return {part, 0};
    }

  private:
    std::string bytes_;
    std::size_t at_ = 0;
};

}  // namespace testing_support
