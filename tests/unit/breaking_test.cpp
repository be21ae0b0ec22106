// The attacks' arithmetic against models of their own: factors multiplied
// back, inverses checked by their product, fixed points counted one by one.
#include <gtest/gtest.h>

#include "case_name.hpp"

#include <cstdint>
#include <vector>

#include "breaking.hpp"
#include "key_making.hpp"
#include "limits.hpp"
#include "reference.hpp"
#include "seeded_random.hpp"

namespace {

using etape3::factor;
using testing_support::case_name;
using testing_support::PrintTo;

struct factor_case {
    const char* name;
    std::int64_t n;
    std::vector<std::int64_t> primes;
};

const factor_case factor_cases[] = {
    {"the_exercise_s_modulus", 7342553, {2377, 3089}},
    {"the_textbook_s_modulus", 3233, {53, 61}},
    {"the_largest_modulus_of_two_primes_below_the_limit", 46337LL * 65537, {46337, 65537}},
    {"a_prime", 2147483647, {2147483647}},
    {"the_square_of_a_prime", 46337LL * 46337, {46337, 46337}},
    {"three_primes_above_trial_division", 1009LL * 1013 * 1019, {1009, 1013, 1019}},
    {"a_power_of_two", 1LL << 31, std::vector<std::int64_t>(31, 2)},
    {"one", 1, {}},
    {"two_primes_found_by_trial_division", 6, {2, 3}},
    {"the_square_of_a_small_prime", 31 * 31, {31, 31}},
    {"the_square_of_the_largest_prime_of_trial_division", 997 * 997, {997, 997}},
    {"a_small_prime_times_its_square", 7 * 7 * 7, {7, 7, 7}},
};

class factors : public testing::TestWithParam<factor_case> {};

TEST_P(factors, are_the_primes_of_n_in_ascending_order) {
    const factor_case& c = GetParam();
    EXPECT_EQ(factor(c.n).primes, c.primes);
}

INSTANTIATE_TEST_SUITE_P(cases, factors, testing::ValuesIn(factor_cases), case_name);

TEST(factoring, uses_pollard_s_rho_only_past_trial_division) {
    EXPECT_EQ(factor(7342553).rho_steps > 0, true);  // 2377 is above the trial divisions
    EXPECT_EQ(factor(7342553).divisions, 500);
    EXPECT_EQ(factor(3233).rho_steps, 0);
    EXPECT_EQ(factor(3233).largest_divisor, 53);
    EXPECT_EQ(factor(997 * 997).rho_steps, 0);
}

// Keys as cle draws them, from 9 to 31 bits: p and q come back, and the
// inverse of e modulo phi(n) is d.
TEST(factoring, finds_the_primes_and_d_of_a_thousand_random_keys) {
    etape3::seeded_random random("casse factoring");
    for (int i = 0; i < 1000; ++i) {
        const int bits =
            etape3::random_bits_min +
            static_cast<int>(i % (etape3::random_bits_max - etape3::random_bits_min + 1));
        const auto key = etape3::random_key(bits, std::nullopt, std::ref(random));
        ASSERT_TRUE(key.ok());
        const etape3::key_pair& k = key.value();
        const std::vector<std::int64_t> expected{std::min(k.p, k.q), std::max(k.p, k.q)};
        ASSERT_EQ(factor(k.n).primes, expected) << "n = " << k.n;
        const etape3::euclid_table t = etape3::extended_euclid(k.e, k.phi);
        ASSERT_EQ(t.inverse, k.d) << "n = " << k.n << ", e = " << k.e;
    }
}

TEST(extended_euclid, keeps_every_remainder_a_multiple_of_a_modulo_m) {
    const etape3::euclid_table t = etape3::extended_euclid(3715013, 7337088);
    ASSERT_EQ(t.inverse, 40973);
    EXPECT_EQ(t.gcd, 1);
    EXPECT_EQ(t.rows.back().r, 0);
    for (const etape3::euclid_row& row : t.rows) {
        EXPECT_EQ(reference::remainder(reference::wrapped_product(row.u, 3715013) - row.r, 7337088),
                  0)
            << "r = " << row.r << ", u = " << row.u;
    }
}

TEST(extended_euclid, gives_no_inverse_of_a_number_that_shares_a_factor_with_m) {
    const etape3::euclid_table t = etape3::extended_euclid(6, 9);
    EXPECT_EQ(t.gcd, 3);
    EXPECT_FALSE(t.inverse.has_value());
}

TEST(byte_table, looks_up_the_record_of_every_byte_and_nothing_else) {
    const etape3::byte_table table(7342553, 3715013);
    for (int m = 0; m < 256; ++m) {
        std::string ignored;
        const std::int64_t c = table.record_of(static_cast<unsigned char>(m));
        EXPECT_EQ(c, reference::power(m, 3715013, 7342553, ignored));
        EXPECT_EQ(table.byte_of(c), m);
    }
    EXPECT_FALSE(table.byte_of(-1).has_value());
    EXPECT_FALSE(table.byte_of(7342553).has_value());
    EXPECT_FALSE(table.shared_record().has_value());
}

TEST(byte_table, tells_two_bytes_that_share_a_record) {
    // Below 256 two bytes are the same residue; an even e squares away signs.
    for (const auto& [n, e] : {std::pair<std::int64_t, std::int64_t>{100, 3}, {437, 2}}) {
        const etape3::byte_table table(n, e);
        const auto shared = table.shared_record();
        ASSERT_TRUE(shared.has_value()) << "n = " << n << ", e = " << e;
        EXPECT_LT(shared->first, shared->second);
        EXPECT_EQ(table.record_of(shared->first), table.record_of(shared->second));
    }
}

struct audit_case {
    const char* name;
    std::int64_t p, q, e;
    bool many_fixed_bytes, small_d, close_primes, plain_powers;
};

// Keys built to show each weakness, and one that shows none.
const audit_case audit_cases[] = {
    {"the_textbook_s_close_primes", 61, 53, 17, true, false, true, false},
    {"e_that_is_lambda_plus_one_fixes_every_byte", 2377, 3089, 917137, true, false, false, false},
    {"a_tiny_d", 46337, 65537, 0, false, true, false, false},
    {"e_3_above_255_cubed", 46337, 65537, 3, false, false, false, true},
    {"a_key_of_31_bits_with_none", 40009, 53401, 65537, false, false, false, false},
};

class audits : public testing::TestWithParam<audit_case> {};

TEST_P(audits, find_the_weakness_the_key_was_built_with) {
    const audit_case& c = GetParam();
    const std::int64_t n = c.p * c.q, phi = (c.p - 1) * (c.q - 1);
    // e = 0 stands for the e of d = 7, a d far below n^(1/4) / 3.
    const std::int64_t e = c.e != 0 ? c.e : *etape3::inverse(7, phi);
    const std::int64_t d = *etape3::inverse(e % phi, phi);
    const etape3::key_audit a = etape3::audit_key(c.p, c.q, e, d);
    EXPECT_EQ(a.fixed_bytes.size() > 2, c.many_fixed_bytes);
    EXPECT_EQ(a.small_d, c.small_d);
    EXPECT_EQ(a.close_primes, c.close_primes);
    EXPECT_EQ(a.plain_powers, c.plain_powers);
    // Wiener's attack finds d exactly where d is below its bound.
    EXPECT_EQ(a.wiener_found.has_value(), c.small_d);
    if (a.wiener_found) {
        EXPECT_EQ(a.wiener_found->second, d);
    }
    std::vector<unsigned char> fixed;
    for (int m = 0; m < 256 && m < n; ++m) {
        std::string ignored;
        if (reference::power(m, e, n, ignored) == m) fixed.push_back(static_cast<unsigned char>(m));
    }
    EXPECT_EQ(a.fixed_bytes, fixed);
}

INSTANTIATE_TEST_SUITE_P(cases, audits, testing::ValuesIn(audit_cases), case_name);

TEST(audit, counts_the_fixed_points_among_all_residues) {
    std::int64_t fixed = 0;
    for (std::int64_t m = 0; m < 3233; ++m) {
        std::string ignored;
        fixed += reference::power(m, 17, 3233, ignored) == m ? 1 : 0;
    }
    EXPECT_EQ(etape3::audit_key(61, 53, 17, 2753).fixed_points, fixed);
}

// d = 77 is floor(n^(1/4) / 3) itself, the largest d that the attack is
// sure to find.
TEST(audit, finds_with_wiener_s_attack_a_d_equal_to_its_bound) {
    const etape3::key_audit a = etape3::audit_key(45779, 65447, 505815985, 77);
    EXPECT_EQ(a.wiener_bound, 77);
    EXPECT_TRUE(a.small_d);
    ASSERT_TRUE(a.wiener_found.has_value());
    EXPECT_EQ(a.wiener_found->second, 77);
}

// From ceil(sqrt(n)) to (p + q) / 2, both counted.
TEST(audit, counts_fermat_s_steps_from_the_root_of_n) {
    EXPECT_EQ(etape3::audit_key(2377, 3089, 3715013, 40973).fermat_steps, 24);
    EXPECT_EQ(etape3::audit_key(61, 53, 17, 2753).fermat_steps, 1);
}

TEST(integer_root, is_the_floor_of_the_root) {
    EXPECT_EQ(etape3::integer_root(80, 4), 2);
    EXPECT_EQ(etape3::integer_root(81, 4), 3);
    EXPECT_EQ(etape3::integer_root(INT64_MAX, 2), 3037000499);
    EXPECT_EQ(etape3::integer_root(0, 3), 0);
}

}  // namespace
