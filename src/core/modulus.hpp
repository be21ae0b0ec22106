// The remainder by a modulus that stays the same for a whole run, computed
// with its reciprocal: a multiplication in place of a division, which costs
// several times more and lies on the chain of squares.
#pragma once

#include <cstdint>

namespace etape3 {

class modulus {
  public:
    // n >= 1.
    constexpr modulus(std::int64_t n)  // NOLINT(google-explicit-constructor): a key's number
        : n_(n), reciprocal_(UINT64_MAX / static_cast<std::uint64_t>(n)) {}

    constexpr std::int64_t value() const { return n_; }

    // a % n, truncated like the division of the integers: the sign of a.
    friend constexpr std::int64_t reste(std::int64_t a, const modulus& m) {
        const auto magnitude =
            a < 0 ? 0 - static_cast<std::uint64_t>(a) : static_cast<std::uint64_t>(a);
        const auto divisor = static_cast<std::uint64_t>(m.n_);
        // reciprocal = floor((2^64 - 1) / n) is within one of 2^64 / n, so the
        // quotient it gives is the true one or one less: one correction.
        std::uint64_t r = magnitude - high_product(magnitude, m.reciprocal_) * divisor;
        if (r >= divisor) r -= divisor;
        return a < 0 ? -static_cast<std::int64_t>(r) : static_cast<std::int64_t>(r);
    }

  private:
    // The high 64 bits of the 128-bit product.
    static constexpr std::uint64_t high_product(std::uint64_t a, std::uint64_t b) {
#ifdef __SIZEOF_INT128__
        __extension__ typedef unsigned __int128 wide;
        return static_cast<std::uint64_t>((static_cast<wide>(a) * b) >> 64);
#else
        const std::uint64_t a_low = a & UINT32_MAX, a_high = a >> 32;
        const std::uint64_t b_low = b & UINT32_MAX, b_high = b >> 32;
        const std::uint64_t middle = a_high * b_low + (a_low * b_low >> 32);
        const std::uint64_t middle2 = a_low * b_high + (middle & UINT32_MAX);
        return a_high * b_high + (middle >> 32) + (middle2 >> 32);
#endif
    }

    std::int64_t n_;
    std::uint64_t reciprocal_;
};

}  // namespace etape3
