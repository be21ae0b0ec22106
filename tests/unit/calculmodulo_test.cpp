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
    {.name = "worked_example",
     .nb = 3,
     .d = 5,
     .n = 100,
     .trace = "d = 2, nb = 9, resultat = 3\n"
              "d = 1, nb = 81, resultat = 3\n"
              "d = 0, nb = 61, resultat = 43\n",
     .result = 43},
    {.name = "exponent_zero", .nb = 5, .d = 0, .n = 7, .trace = "", .result = 1},
    {.name = "exponent_zero_modulus_one", .nb = 5, .d = 0, .n = 1, .trace = "", .result = 1},
    {.name = "exponent_negative", .nb = 5, .d = -3, .n = 7, .trace = "", .result = 1},
    {.name = "exponent_int64_min", .nb = 5, .d = INT64_MIN, .n = 7, .trace = "", .result = 1},
    {.name = "exponent_one_reduces_base",
     .nb = 13,
     .d = 1,
     .n = 10,
     .trace = "d = 0, nb = 9, resultat = 3\n",
     .result = 3},
    {.name = "negative_base_keeps_sign",
     .nb = -3,
     .d = 1,
     .n = 10,
     .trace = "d = 0, nb = 9, resultat = -3\n",
     .result = -3},
    {.name = "base_two_to_32_squares_to_zero",
     .nb = two_to_32,
     .d = 2,
     .n = 12345,
     .trace = "d = 1, nb = 0, resultat = 1\n"
              "d = 0, nb = 0, resultat = 0\n",
     .result = 0},
    {.name = "base_multiple_of_modulus",
     .nb = 30,
     .d = 3,
     .n = 10,
     .trace = "d = 1, nb = 0, resultat = 0\n"
              "d = 0, nb = 0, resultat = 0\n",
     .result = 0},
    // 2^63 = 8^21 is 1 modulo 7, so INT64_MIN % 7 is -1; its square wraps to 0.
    {.name = "base_int64_min",
     .nb = INT64_MIN,
     .d = 1,
     .n = 7,
     .trace = "d = 0, nb = 0, resultat = -1\n",
     .result = -1},
    // (2^63 - 1)^2 wraps to 1.
    {.name = "base_int64_max",
     .nb = INT64_MAX,
     .d = 1,
     .n = 1000,
     .trace = "d = 0, nb = 1, resultat = 807\n",
     .result = 807},
    // The unreduced base's square passes 2^63 and wraps to a negative value.
    {.name = "unreduced_base_wraps_in_first_square",
     .nb = 3037000501,
     .d = 3,
     .n = 3037000500,
     .trace = "d = 1, nb = -2746052115, resultat = 1\n"
              "d = 0, nb = 916501725, resultat = -2746052115\n",
     .result = -2746052115},
    {.name = "modulus_one",
     .nb = 12345,
     .d = 6,
     .n = 1,
     .trace = "d = 3, nb = 0, resultat = 1\n"
              "d = 1, nb = 0, resultat = 0\n"
              "d = 0, nb = 0, resultat = 0\n",
     .result = 0},
    {.name = "largest_values_printed",
     .nb = -3037000499,
     .d = 1,
     .n = 3037000500,
     .trace = "d = 0, nb = 1, resultat = -3037000499\n",
     .result = -3037000499},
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
            for (const std::int64_t n : {std::int64_t{1}, std::int64_t{7342553}}) {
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
