#include "option.hpp"

#include <gtest/gtest.h>

#include "case_name.hpp"

#include <cstdint>

namespace {

using testing_support::case_name;
using testing_support::PrintTo;

using etape3::integer_syntax;

struct integer_case {
    const char* name;
    const char* text;
    integer_syntax syntax;
    std::int64_t value;
};

const integer_case integer_cases[] = {
    {"zero", "0", integer_syntax::ok, 0},
    {"the_exercise_modulus", "7342553", integer_syntax::ok, 7342553},
    {"plus_sign", "+40973", integer_syntax::ok, 40973},
    {"minus_sign", "-5", integer_syntax::ok, -5},
    {"leading_zeros", "007", integer_syntax::ok, 7},
    {"largest", "9223372036854775807", integer_syntax::ok, INT64_MAX},
    {"smallest", "-9223372036854775808", integer_syntax::ok, INT64_MIN},
    {"one_above_largest", "9223372036854775808", integer_syntax::out_of_range, 0},
    {"one_below_smallest", "-9223372036854775809", integer_syntax::out_of_range, 0},
    {"far_above_largest", "99999999999999999999999", integer_syntax::out_of_range, 0},
    {"empty", "", integer_syntax::not_integer, 0},
    {"lone_plus", "+", integer_syntax::not_integer, 0},
    {"lone_minus", "-", integer_syntax::not_integer, 0},
    {"two_signs", "+-5", integer_syntax::not_integer, 0},
    {"double_minus", "--5", integer_syntax::not_integer, 0},
    {"leading_space", " 5", integer_syntax::not_integer, 0},
    {"trailing_space", "5 ", integer_syntax::not_integer, 0},
    {"grouped_digits", "7 342 553", integer_syntax::not_integer, 0},
    {"hexadecimal", "0x10", integer_syntax::not_integer, 0},
    {"exponent_notation", "1e6", integer_syntax::not_integer, 0},
    {"trailing_letters", "12abc", integer_syntax::not_integer, 0},
    {"decimal_point", "3.0", integer_syntax::not_integer, 0},
};

class integer_text : public testing::TestWithParam<integer_case> {};

TEST_P(integer_text, is_a_sign_and_digits_with_overflow_detected) {
    const integer_case& c = GetParam();
    std::int64_t value = 0;
    EXPECT_EQ(etape3::parse_integer(c.text, value), c.syntax) << "'" << c.text << "'";
    if (c.syntax == integer_syntax::ok) {
        EXPECT_EQ(value, c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(cases, integer_text, testing::ValuesIn(integer_cases), case_name);

}  // namespace
