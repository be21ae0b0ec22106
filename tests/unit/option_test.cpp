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
    {.name = "zero", .text = "0", .syntax = integer_syntax::ok, .value = 0},
    {.name = "the_exercise_modulus",
     .text = "7342553",
     .syntax = integer_syntax::ok,
     .value = 7342553},
    {.name = "plus_sign", .text = "+40973", .syntax = integer_syntax::ok, .value = 40973},
    {.name = "minus_sign", .text = "-5", .syntax = integer_syntax::ok, .value = -5},
    {.name = "leading_zeros", .text = "007", .syntax = integer_syntax::ok, .value = 7},
    {.name = "largest",
     .text = "9223372036854775807",
     .syntax = integer_syntax::ok,
     .value = INT64_MAX},
    {.name = "smallest",
     .text = "-9223372036854775808",
     .syntax = integer_syntax::ok,
     .value = INT64_MIN},
    {.name = "one_above_largest",
     .text = "9223372036854775808",
     .syntax = integer_syntax::out_of_range,
     .value = 0},
    {.name = "one_below_smallest",
     .text = "-9223372036854775809",
     .syntax = integer_syntax::out_of_range,
     .value = 0},
    {.name = "far_above_largest",
     .text = "99999999999999999999999",
     .syntax = integer_syntax::out_of_range,
     .value = 0},
    {.name = "empty", .text = "", .syntax = integer_syntax::not_integer, .value = 0},
    {.name = "lone_plus", .text = "+", .syntax = integer_syntax::not_integer, .value = 0},
    {.name = "lone_minus", .text = "-", .syntax = integer_syntax::not_integer, .value = 0},
    {.name = "two_signs", .text = "+-5", .syntax = integer_syntax::not_integer, .value = 0},
    {.name = "double_minus", .text = "--5", .syntax = integer_syntax::not_integer, .value = 0},
    {.name = "leading_space", .text = " 5", .syntax = integer_syntax::not_integer, .value = 0},
    {.name = "trailing_space", .text = "5 ", .syntax = integer_syntax::not_integer, .value = 0},
    {.name = "grouped_digits",
     .text = "7 342 553",
     .syntax = integer_syntax::not_integer,
     .value = 0},
    {.name = "hexadecimal", .text = "0x10", .syntax = integer_syntax::not_integer, .value = 0},
    {.name = "exponent_notation", .text = "1e6", .syntax = integer_syntax::not_integer, .value = 0},
    {.name = "trailing_letters",
     .text = "12abc",
     .syntax = integer_syntax::not_integer,
     .value = 0},
    {.name = "decimal_point", .text = "3.0", .syntax = integer_syntax::not_integer, .value = 0},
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
