// Values drawn from a seed, the same on every machine and every run: for a
// class that must be made again from the same inputs. Not for secrets:
// whoever knows the seed knows the keys.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>

#include "key_making.hpp"
#include "sha256.hpp"

namespace etape3 {

// xoshiro256** (Blackman and Vigna), its state the first 32 bytes of the
// seed's SHA-256, so that any text is a seed and no two differ by a bit.
class seeded_random {
  public:
    explicit seeded_random(std::string_view seed) {
        sha256 hash;
        hash.add(seed);
        const sha256::digest bytes = hash.finish();
        for (std::size_t i = 0; i < state_.size(); ++i)
            for (std::size_t j = 0; j < 8; ++j)
                state_[i] = state_[i] << 8 | bytes[8 * i + j];
    }

    // A uniform value from 0 to bound - 1; never fails.
    std::optional<std::uint64_t> operator()(std::uint64_t bound) {
        return uniform_below(bound, [this] { return std::optional<std::uint64_t>(next()); });
    }

  private:
    std::uint64_t next() {
        const std::uint64_t drawn = std::rotl(state_[1] * 5, 7) * 9;
        const std::uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = std::rotl(state_[3], 45);
        return drawn;
    }

    std::array<std::uint64_t, 4> state_{};
};

}  // namespace etape3
