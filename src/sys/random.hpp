// The operating system's source of random bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "key_making.hpp"

namespace etape3::platform {

// Fills buffer: 0, or the errno of the failure.
int random_bytes(void* buffer, std::size_t size);

// Uniform values from the operating system's random bytes, drawn into a
// pool so that the system is asked once for many values. After its first
// failure it gives nothing, and error() tells why.
class system_random {
  public:
    std::optional<std::uint64_t> operator()(std::uint64_t bound) {
        return uniform_below(bound, [this]() -> std::optional<std::uint64_t> {
            if (error_ == 0 && used_ == pool_.size()) {
                error_ = random_bytes(pool_.data(), sizeof pool_);
                used_ = 0;
            }
            if (error_ != 0) return std::nullopt;
            return pool_[used_++];
        });
    }
    int error() const { return error_; }

  private:
    std::array<std::uint64_t, 32> pool_{};
    std::size_t used_ = pool_.size();
    int error_ = 0;
};

}  // namespace etape3::platform
