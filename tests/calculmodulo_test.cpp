#include "calculmodulo.hpp"

#include <gtest/gtest.h>

#include "case_name.hpp"

#include <cstdint>
#include <string>

#include "trace.hpp"

namespace {

using testing_support::case_name;
using testing_support::PrintTo;

using etape3::calculmodulo;

struct traced_power {
    std::string trace;
    std::int64_t result;
};

traced_power run(std::int64_t nb, std::int64_t d, std::int64_t n) {
    etape3::trace_writer trace(d);
    std::string text(trace.record_room(), '\0');
    char* p = text.data();
    const std::int64_t result = calculmodulo(
        nb, d, n,
        [&](std::int64_t e, std::int64_t s, std::int64_t r) { p = trace.line(p, e, s, r); });
    text.resize(static_cast<std::size_t>(p - text.data()));
    return {text, result};
}

struct power_case {
    const char* name;
    std::int64_t nb, d, n;
    const char* trace;
    std::int64_t result;
};

constexpr std::int64_t two_to_32 = std::int64_t{1} << 32;

const power_case power_cases[] = {
    {"worked_example", 3, 5, 100,
     "d = 2, nb = 9, resultat = 3\n"
     "d = 1, nb = 81, resultat = 3\n"
     "d = 0, nb = 61, resultat = 43\n",
     43},
    {"exponent_zero", 5, 0, 7, "", 1},
    {"exponent_zero_modulus_one", 5, 0, 1, "", 1},
    {"exponent_negative", 5, -3, 7, "", 1},
    {"exponent_int64_min", 5, INT64_MIN, 7, "", 1},
    {"exponent_one_reduces_base", 13, 1, 10, "d = 0, nb = 9, resultat = 3\n", 3},
    {"negative_base_keeps_sign", -3, 1, 10, "d = 0, nb = 9, resultat = -3\n", -3},
    {"base_two_to_32_squares_to_zero", two_to_32, 2, 12345,
     "d = 1, nb = 0, resultat = 1\n"
     "d = 0, nb = 0, resultat = 0\n",
     0},
    {"base_multiple_of_modulus", 30, 3, 10,
     "d = 1, nb = 0, resultat = 0\n"
     "d = 0, nb = 0, resultat = 0\n",
     0},
    // 2^63 = 8^21 is 1 modulo 7, so INT64_MIN % 7 is -1; its square wraps to 0.
    {"base_int64_min", INT64_MIN, 1, 7, "d = 0, nb = 0, resultat = -1\n", -1},
    // (2^63 - 1)^2 wraps to 1.
    {"base_int64_max", INT64_MAX, 1, 1000, "d = 0, nb = 1, resultat = 807\n", 807},
    // The unreduced base's square passes 2^63 and wraps to a negative value.
    {"unreduced_base_wraps_in_first_square", 3037000501, 3, 3037000500,
     "d = 1, nb = -2746052115, resultat = 1\n"
     "d = 0, nb = 916501725, resultat = -2746052115\n",
     -2746052115},
    {"negative_modulus", 7, 3, -5,
     "d = 1, nb = 4, resultat = 2\n"
     "d = 0, nb = 1, resultat = 3\n",
     3},
    {"negative_base_and_modulus", -7, 1, -5, "d = 0, nb = 4, resultat = -2\n", -2},
    {"modulus_minus_one_int64_min", INT64_MIN, 3, -1,
     "d = 1, nb = 0, resultat = 0\n"
     "d = 0, nb = 0, resultat = 0\n",
     0},
    {"modulus_one", 12345, 6, 1,
     "d = 3, nb = 0, resultat = 1\n"
     "d = 1, nb = 0, resultat = 0\n"
     "d = 0, nb = 0, resultat = 0\n",
     0},
    {"largest_values_printed", -3037000499, 1, 3037000500,
     "d = 0, nb = 1, resultat = -3037000499\n", -3037000499},
};

class power : public testing::TestWithParam<power_case> {};

TEST_P(power, traces_every_iteration_and_returns_the_accumulator) {
    const power_case& c = GetParam();
    const traced_power got = run(c.nb, c.d, c.n);
    EXPECT_EQ(got.trace, c.trace);
    EXPECT_EQ(got.result, c.result);
}

INSTANTIATE_TEST_SUITE_P(cases, power, testing::ValuesIn(power_cases), case_name);

std::size_t line_count(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(power_lines, one_per_binary_digit_of_the_exponent_whatever_the_base_and_modulus) {
    const struct {
        std::int64_t d;
        std::size_t digits;
    } exponents[] = {{1, 1}, {2, 2}, {40973, 16}, {INT64_MAX, 63}};
    for (const auto& e : exponents) {
        for (const std::int64_t nb : {std::int64_t{0}, std::int64_t{-5}, INT64_MIN, INT64_MAX}) {
            for (const std::int64_t n :
                 {std::int64_t{1}, std::int64_t{7342553}, std::int64_t{-1}}) {
                const std::string trace = run(nb, e.d, n).trace;
                EXPECT_EQ(line_count(trace), e.digits) << "d=" << e.d << " nb=" << nb << " n=" << n;
                EXPECT_TRUE(trace.ends_with("\n") &&
                            trace.substr(trace.rfind("\nd = ") + 1).starts_with("d = 0,"))
                    << trace;
            }
        }
    }
}

TEST(power_key, the_exercise_key_decrypts_what_its_public_half_encrypts) {
    using etape3::no_trace;
    for (std::int64_t m = 0; m < 256; ++m) {
        const std::int64_t c = calculmodulo(m, 3715013, 7342553, no_trace);
        ASSERT_GE(c, 0);
        ASSERT_LT(c, 7342553);
        EXPECT_EQ(calculmodulo(c, 40973, 7342553, no_trace), m);
    }
}

}  // namespace
