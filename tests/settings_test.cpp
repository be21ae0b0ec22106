#include "settings.hpp"

#include <gtest/gtest.h>

#include "case_name.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "programs.hpp"
#include "unicode.hpp"

namespace {

using testing_support::case_name;
using testing_support::PrintTo;

std::optional<std::int64_t> integer_named(const std::vector<etape3::given>& found,
                                          std::string_view name) {
    for (const etape3::given& g : found) {
        if (g.what->name == name) return std::get<std::int64_t>(g.value);
    }
    return std::nullopt;
}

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
     "n = 9223372036854775808 from key.conf line 1 is not usable: the modulus n must be from 1 to "
     "3037000500"},
    {"ignored_setting_beyond_64_bits", "e = -9223372036854775809\n", none, none, none,
     "e = -9223372036854775809 from key.conf line 1 is not usable: the public exponent e must be "
     "from -9223372036854775808 to 9223372036854775807"},
    {"utf16_little_endian", std::string("\xFF\xFEn\0 \0=\0 \0\x33\0\r\0\n\0#\0 \0\xE9\0", 22), 3,
     none, none, nullptr},
    {"utf16_big_endian", std::string("\xFE\xFF\0d\0=\0\x35", 8), none, 5, none, nullptr},
    {"utf16_comment_outside_the_bmp",
     std::string("\xFF\xFE#\0\x3D\xD8\x00\xDE\n\0d\0=\0\x37\0", 16), none, 7, none, nullptr},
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

TEST_P(settings_file, gives_the_values_or_names_the_bad_line) {
    const file_case& c = GetParam();
    const auto text = etape3::text_as_utf8(c.text);
    ASSERT_TRUE(text.has_value());
    const auto parsed = etape3::parse_settings(etape3::etape3_program, *text, "key.conf");
    if (c.error == nullptr) {
        ASSERT_TRUE(parsed.ok()) << parsed.error().message;
        EXPECT_EQ(integer_named(parsed.value(), "n"), c.n);
        EXPECT_EQ(integer_named(parsed.value(), "d"), c.d);
        EXPECT_EQ(integer_named(parsed.value(), "e"), c.e);
    } else {
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error().status, etape3::exit_usage);
        EXPECT_NE(parsed.error().message.find(c.error), std::string::npos)
            << parsed.error().message;
    }
}

INSTANTIATE_TEST_SUITE_P(cases, settings_file, testing::ValuesIn(file_cases), case_name);

TEST(settings_file, records_where_each_value_came_from) {
    const auto parsed =
        etape3::parse_settings(etape3::etape3_program, "# key\nd = 3\nn = 5\n", "etape3.conf");
    ASSERT_TRUE(parsed.ok());
    ASSERT_EQ(parsed.value().size(), 2u);
    EXPECT_EQ(parsed.value()[0].origin, "etape3.conf line 2");
    EXPECT_EQ(parsed.value()[1].origin, "etape3.conf line 3");
}

}  // namespace
