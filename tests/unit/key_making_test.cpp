#include "key_making.hpp"

#include <gtest/gtest.h>

#include <numeric>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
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

TEST(gcd, is_never_negative_whatever_the_signs) {
    struct row {
        std::int64_t a, b, gcd;
    };
    // Worked out by hand.
    const row rows[] = {{12, 18, 6}, {17, 3120, 1}, {-4, 6, 2}, {4, -6, 2},
                        {-4, -6, 2}, {0, 5, 5},     {5, 0, 5},  {0, 0, 0}};
    for (const row& r : rows)
        EXPECT_EQ(etape3::gcd(r.a, r.b), r.gcd) << "gcd(" << r.a << ", " << r.b << ")";
}

// n = p * q up to the largest modulus, 3037000500: 2 * 1518500213 is the
// largest product with p = 2, and the next prime q takes it past.
TEST(key_from_primes, takes_the_largest_product_and_refuses_one_past_it) {
    const auto largest = etape3::key_from_primes(2, 1518500213, std::nullopt);
    ASSERT_TRUE(largest.ok()) << static_cast<int>(largest.error().problem);
    EXPECT_EQ(largest.value().n, 3037000426);
    EXPECT_EQ(largest.value().e, 65537);
    EXPECT_EQ(largest.value().d, 607821781);
    const auto past = etape3::key_from_primes(2, 1518500279, std::nullopt);
    ASSERT_FALSE(past.ok());
    EXPECT_EQ(past.error().problem, etape3::key_problem::product_above_max);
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
        // The standard library's gcd, not the one under test, says which have one.
        ASSERT_EQ(d.has_value(), std::gcd(a, m) == 1) << a << " mod " << m;
        if (!d) continue;
        ASSERT_GT(*d, 0);
        ASSERT_LT(*d, m);
        __extension__ using wide = unsigned __int128;
        ASSERT_EQ(static_cast<wide>(a) * static_cast<wide>(*d) % static_cast<wide>(m), 1u)
            << a << " mod " << m;
    }
}

// p has ceil(bits / 2) bits and q completes n: for each p the smallest
// phi(n) is at the smallest q, so these are all the keys' smallest phi(n).
TEST(random_key_exponent_max, is_odd_and_below_every_phi_of_its_size) {
    for (int bits = 9; bits <= 31; ++bits) {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        const std::int64_t most = etape3::random_key_exponent_max(bits);
        EXPECT_EQ(most % 2, 1);
        EXPECT_GE(most, 3);
        const std::int64_t low = std::int64_t{1} << (bits - 1);
        const std::int64_t p_low = std::int64_t{1} << ((bits + 1) / 2 - 1);
        std::int64_t smallest_phi = INT64_MAX;
        for (std::int64_t p = p_low; p < 2 * p_low; ++p) {
            if (!etape3::is_prime(p)) continue;
            std::int64_t q = (low + p - 1) / p;
            while (!etape3::is_prime(q) || q == p)
                ++q;
            if (p * q >= 2 * low) continue;
            smallest_phi = std::min(smallest_phi, (p - 1) * (q - 1));
        }
        EXPECT_LT(most, smallest_phi);
    }
}

TEST(random_key, stops_at_the_first_failure_of_its_source) {
    int draws = 0;
    const auto failing = [&draws](std::uint64_t) -> std::optional<std::uint64_t> {
        ++draws;
        return std::nullopt;
    };
    const auto k = etape3::random_key(23, std::nullopt, failing);
    ASSERT_FALSE(k.ok());
    EXPECT_EQ(k.error().problem, etape3::key_problem::random_source_failed);
    EXPECT_EQ(draws, 1);
}

TEST(random_key, gives_a_given_e_a_key_it_suits) {
    std::mt19937_64 random(11);
    const auto source = [&random](std::uint64_t bound) -> std::optional<std::uint64_t> {
        return random() % bound;
    };
    for (const int bits : {9, 16, 23, 31}) {
        // A product of small primes, hard to make coprime to phi(n).
        for (const std::int64_t e : {std::int64_t{3}, std::int64_t{105}, std::int64_t{135},
                                     etape3::random_key_exponent_max(bits)}) {
            const auto k = etape3::random_key(bits, e, source);
            ASSERT_TRUE(k.ok()) << bits << " bits, e = " << e << ": problem "
                                << static_cast<int>(k.error().problem);
            EXPECT_EQ(k.value().e, e);
            EXPECT_EQ(std::gcd(e, k.value().phi), 1);
        }
    }
}

struct exponent_case {
    const char* name;
    std::int64_t phi, e;
};

const exponent_case exponent_cases[] = {
    {.name = "the_usual_one", .phi = 7337088, .e = 65537},
    {.name = "phi_below_the_usual_one", .phi = 3120, .e = 7},
    {.name = "phi_a_multiple_of_the_usual_one", .phi = 65537 * 2 * 3 * 5 * 7, .e = 11},
    {.name = "small_phi", .phi = 448, .e = 3},
};

class default_exponent : public testing::TestWithParam<exponent_case> {};

TEST_P(default_exponent, is_65537_or_the_smallest_prime_coprime_to_phi) {
    const exponent_case& c = GetParam();
    EXPECT_EQ(etape3::default_public_exponent(c.phi), c.e);
}

INSTANTIATE_TEST_SUITE_P(cases, default_exponent, testing::ValuesIn(exponent_cases), case_name);

}  // namespace
