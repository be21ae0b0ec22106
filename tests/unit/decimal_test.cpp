#include "decimal.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

std::string formatted(std::int64_t v) {
    char buffer[etape3::decimal_max];
    return {buffer, etape3::write_decimal(buffer, v)};
}

std::string expected(std::int64_t v) {
    char buffer[32];
    return {buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr};
}

// Where the digit count or the 32-bit fast path could go wrong: around
// every power of ten and of two, both signs, and the ends of the range.
std::vector<std::int64_t> boundaries() {
    std::vector<std::int64_t> values = {0, INT64_MIN, INT64_MIN + 1, INT64_MAX};
    for (std::uint64_t p = 1; p <= UINT64_C(1000000000000000000); p *= 10) {
        for (const std::uint64_t v : {p - 1, p, p + 1})
            values.push_back(static_cast<std::int64_t>(v));
    }
    for (int bit = 0; bit < 63; ++bit) {
        const std::int64_t p = std::int64_t{1} << bit;
        for (const std::int64_t v : {p - 1, p, p + 1})
            values.push_back(v);
    }
    const std::size_t positives = values.size();
    for (std::size_t i = 0; i < positives; ++i) {
        if (values[i] != INT64_MIN) values.push_back(-values[i]);
    }
    return values;
}

TEST(write_decimal, matches_to_chars_at_every_boundary) {
    for (const std::int64_t v : boundaries())
        EXPECT_EQ(formatted(v), expected(v)) << v;
}

TEST(write_decimal, matches_to_chars_on_random_values_of_every_length) {
    std::mt19937_64 random(20261222);
    for (int i = 0; i < 200000; ++i) {
        const auto v = static_cast<std::int64_t>(random() >> (random() % 64));
        const auto negated = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(v));
        ASSERT_EQ(formatted(v), expected(v)) << v;
        ASSERT_EQ(formatted(negated), expected(negated)) << negated;
    }
}

}  // namespace
