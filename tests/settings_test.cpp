#include "settings.hpp"

#include <gtest/gtest.h>

#include "case_name.hpp"

#include <cstdint>
#include <optional>
#include <string>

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

struct file_case {
    const char* name;
    std::string text;
    std::optional<std::int64_t> n, d, e;
    const char* error;  // nullptr when the text is valid
};

constexpr auto none = std::nullopt;

const file_case file_cases[] = {
    {"plain", "n = 7342553\nd = 40973\n", 7342553, 40973, none, nullptr},
    {"no_spaces_no_final_newline", "n=7342553\nd=40973", 7342553, 40973, none, nullptr},
    {"tabs_and_spaces", " \tn\t=  7342553 \t\n", 7342553, none, none, nullptr},
    {"comments_and_blank_lines", "# key\n\n   \n  # n = 1\nd = 3\n", none, 3, none, nullptr},
    {"windows_editor", "\xEF\xBB\xBFn = 7342553\r\nd = 40973\r\n", 7342553, 40973, none, nullptr},
    {"public_exponent", "n = 7342553\ne = 3715013\nd = 40973\n", 7342553, 40973, 3715013, nullptr},
    {"values_kept_as_given", "n = -1\nd = 0\n", -1, 0, none, nullptr},
    {"empty", "", none, none, none, nullptr},
    {"no_equals", "n 7342553\n", none, none, none,
     "key.conf line 1: expected a setting 'name = value', found 'n 7342553'"},
    {"unknown_name", "n = 1\nmodulus = 5\n", none, none, none,
     "key.conf line 2: unknown setting 'modulus'"},
    {"uppercase_name", "N = 5\n", none, none, none, "key.conf line 1: unknown setting 'N'"},
    {"set_twice", "n = 1\n\nn = 1\n", none, none, none,
     "key.conf line 3: n is set twice (first on key.conf line 1)"},
    {"empty_value", "d =\n", none, none, none,
     "key.conf line 1: the value of d '' is not a decimal integer"},
    {"not_a_number", "d = forty\n", none, none, none,
     "key.conf line 1: the value of d 'forty' is not a decimal integer"},
    {"trailing_comment", "d = 5 # five\n", none, none, none, "is not a decimal integer"},
    {"overflow", "n = 9223372036854775808\n", none, none, none,
     "key.conf line 1: the value of n '9223372036854775808' is outside the 64-bit range"},
    {"bom_only_at_start",
     "n = 1\n\xEF\xBB\xBF"
     "d = 2\n",
     none, none, none, "key.conf line 2: unknown setting '\\xEF\\xBB\\xBFd'"},
    {"lone_carriage_return", "n = 1\rd = 2\n", none, none, none,
     "key.conf line 1: the value of n '1\\x0Dd = 2'"},
    {"nul_byte", std::string("n = 1\0\n", 7), none, none, none,
     "key.conf line 1: the value of n '1\\x00'"},
};

class settings_file : public testing::TestWithParam<file_case> {};

std::optional<std::int64_t> value_of(const std::optional<etape3::setting>& s) {
    return s ? std::optional<std::int64_t>(s->value) : std::nullopt;
}

TEST_P(settings_file, gives_the_values_or_names_the_bad_line) {
    const file_case& c = GetParam();
    const auto parsed = etape3::parse_settings(c.text, "key.conf");
    if (c.error == nullptr) {
        ASSERT_TRUE(parsed.ok()) << parsed.error().message;
        EXPECT_EQ(value_of(parsed.value().n), c.n);
        EXPECT_EQ(value_of(parsed.value().d), c.d);
        EXPECT_EQ(value_of(parsed.value().e), c.e);
    } else {
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error().status, etape3::exit_usage);
        EXPECT_NE(parsed.error().message.find(c.error), std::string::npos)
            << parsed.error().message;
    }
}

INSTANTIATE_TEST_SUITE_P(cases, settings_file, testing::ValuesIn(file_cases), case_name);

TEST(settings_file, records_where_each_value_came_from) {
    const auto parsed = etape3::parse_settings("# key\nd = 3\nn = 5\n", "etape3.conf");
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.value().d->origin, "etape3.conf line 2");
    EXPECT_EQ(parsed.value().n->origin, "etape3.conf line 3");
}

TEST(quoted, escapes_unprintable_bytes_and_cuts_long_text) {
    EXPECT_EQ(etape3::quoted("a\tb\\"), "'a\\x09b\\x5C'");
    EXPECT_EQ(etape3::quoted(std::string(50, 'x')), "'" + std::string(40, 'x') + "...'");
}

}  // namespace
