#include "modulus.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// The reciprocal's quotient can be one short: the places where that shows
// are multiples of n and their neighbours, and the ends of the range.
TEST(modulus, gives_the_truncated_remainder_of_every_dividend) {
    std::vector<std::int64_t> moduli = {1, 2, 3, 7, 10, 255, 256, 7342553, 3037000499, 3037000500};
    for (int bit = 1; bit < 32; ++bit)
        moduli.push_back(std::int64_t{1} << bit);
    std::mt19937_64 random(5);
    for (int i = 0; i < 50; ++i)
        moduli.push_back(1 + static_cast<std::int64_t>(random() % 3037000500));

    for (const std::int64_t n : moduli) {
        const etape3::modulus m(n);
        std::vector<std::int64_t> dividends = {0, 1, -1, INT64_MAX, INT64_MIN, INT64_MIN + 1};
        for (const std::int64_t q :
             {std::int64_t{1}, std::int64_t{2}, INT64_MAX / n, INT64_MAX / n - 1}) {
            for (const std::int64_t delta : {-1, 0, 1}) {
                // Wrapping, so that INT64_MAX + 1 stays defined.
                const std::uint64_t near =
                    static_cast<std::uint64_t>(q * n) + static_cast<std::uint64_t>(delta);
                dividends.push_back(static_cast<std::int64_t>(near));
                dividends.push_back(static_cast<std::int64_t>(0 - near));
            }
        }
        for (int i = 0; i < 200; ++i)
            dividends.push_back(static_cast<std::int64_t>(random()));
        for (const std::int64_t a : dividends) {
            ASSERT_EQ(reste(a, m), a % n) << a << " % " << n;
        }
    }
}

}  // namespace
