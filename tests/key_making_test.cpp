#include "key_making.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "case_name.hpp"

namespace {

using testing_support::case_name;
using testing_support::PrintTo;

TEST(is_prime, agrees_with_a_sieve_and_with_known_large_primes) {
    constexpr std::size_t limit = 200000;
    std::vector<bool> composite(limit, false);
    for (std::size_t i = 2; i * i < limit; ++i) {
        for (std::size_t j = i * i; composite[i] == false && j < limit; j += i)
            composite[j] = true;
    }
    for (std::size_t x = 0; x < limit; ++x)
        ASSERT_EQ(etape3::is_prime(static_cast<std::int64_t>(x)), x >= 2 && !composite[x]) << x;
    EXPECT_TRUE(etape3::is_prime(2147483647));  // 2^31 - 1
    EXPECT_TRUE(etape3::is_prime(1518500213));  // the largest usable p, with q = 2
    EXPECT_FALSE(etape3::is_prime(1518500249));
    EXPECT_FALSE(etape3::is_prime(46337LL * 46349));  // two primes near the square root
    EXPECT_FALSE(etape3::is_prime(-7));
}

TEST(inverse, is_the_smallest_positive_one_or_none) {
    EXPECT_EQ(etape3::inverse(17, 3120), 2753);
    EXPECT_EQ(etape3::inverse(3715013, 7337088), 40973);
    EXPECT_EQ(etape3::inverse(3, 3120), std::nullopt);
    std::mt19937_64 random(5);
    for (int i = 0; i < 10000; ++i) {
        const auto m = static_cast<std::int64_t>(2 + random() % 3037000499);
        const auto a = static_cast<std::int64_t>(1 + random() % static_cast<std::uint64_t>(m - 1));
        const auto d = etape3::inverse(a, m);
        ASSERT_EQ(d.has_value(), etape3::gcd(a, m) == 1) << a << " mod " << m;
        if (!d) continue;
        ASSERT_GT(*d, 0);
        ASSERT_LT(*d, m);
        __extension__ using wide = unsigned __int128;
        ASSERT_EQ(static_cast<wide>(a) * static_cast<wide>(*d) % static_cast<wide>(m), 1u)
            << a << " mod " << m;
    }
}

struct exponent_case {
    const char* name;
    std::int64_t phi, e;
};

const exponent_case exponent_cases[] = {
    {"the_usual_one", 7337088, 65537},
    {"phi_below_the_usual_one", 3120, 7},
    {"phi_a_multiple_of_the_usual_one", 65537 * 2 * 3 * 5 * 7, 11},
    {"small_phi", 448, 3},
};

class default_exponent : public testing::TestWithParam<exponent_case> {};

TEST_P(default_exponent, is_65537_or_the_smallest_prime_coprime_to_phi) {
    const exponent_case& c = GetParam();
    EXPECT_EQ(etape3::default_public_exponent(c.phi), c.e);
}

INSTANTIATE_TEST_SUITE_P(cases, default_exponent, testing::ValuesIn(exponent_cases), case_name);

}  // namespace
