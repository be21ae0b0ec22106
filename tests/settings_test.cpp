#include "settings.hpp"

#include <gtest/gtest.h>

#include "case_name.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "message_text.hpp"
#include "programs.hpp"
#include "unicode.hpp"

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
        const etape3::values got(parsed.value());
        EXPECT_EQ(got.integer("n"), c.n);
        EXPECT_EQ(got.integer("d"), c.d);
        EXPECT_EQ(got.integer("e"), c.e);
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
    const etape3::values got(parsed.value());
    EXPECT_EQ(got.find("d")->origin, "etape3.conf line 2");
    EXPECT_EQ(got.find("n")->origin, "etape3.conf line 3");
}

TEST(settings_file, in_utf16_must_be_whole_utf16) {
    EXPECT_FALSE(etape3::text_as_utf8("\xFF\xFEn\0=").has_value());             // odd length
    EXPECT_FALSE(etape3::text_as_utf8(std::string("\xFF\xFE\x3D\xD8n\0", 6)));  // lone surrogate
}

struct shown_case {
    const char* name;
    std::string text;
    const char* quoted;  // as a value shows
    const char* shown;   // as a file name shows
};

const shown_case shown_cases[] = {
    {"plain_name", "Etape4.bin", "'Etape4.bin'", "Etape4.bin"},
    {"path", "../cours/cle-2.conf", "'../cours/cle-2.conf'", "../cours/cle-2.conf"},
    {"accented_letters", "cl\xC3\xA9.conf", "'cl\xC3\xA9.conf'", "cl\xC3\xA9.conf"},
    {"greek_and_emoji", "\xCE\xA9\xF0\x9F\x94\x91", "'\xCE\xA9\xF0\x9F\x94\x91'",
     "\xCE\xA9\xF0\x9F\x94\x91"},
    {"empty", "", "''", "''"},
    {"space", "my key.conf", "'my key.conf'", "'my key.conf'"},
    {"tab_and_backslash", "a\tb\\", "'a\\x09b\\x5C'", "'a\\x09b\\x5C'"},
    {"escape_sequence_and_newline", "x\x1B[31mred\nfake: line", "'x\\x1B[31mred\\x0Afake: line'",
     "'x\\x1B[31mred\\x0Afake: line'"},
    {"invalid_utf8", "a\xC3(\xFF", "'a\\xC3(\\xFF'", "'a\\xC3(\\xFF'"},
    {"overlong_slash", "\xC0\xAF", "'\\xC0\\xAF'", "'\\xC0\\xAF'"},
    {"c1_control", "a\xC2\x9B", "'a\\xC2\\x9B'", "'a\\xC2\\x9B'"},
    {"right_to_left_override",
     "a\xE2\x80\xAE"
     "b",
     "'a\\xE2\\x80\\xAEb'", "'a\\xE2\\x80\\xAEb'"},
    {"byte_order_mark",
     "\xEF\xBB\xBF"
     "d",
     "'\\xEF\\xBB\\xBFd'", "'\\xEF\\xBB\\xBFd'"},
    // Invisible or space-like characters would make a wrong name look right.
    {"zero_width_space", "Etape4.bin\xE2\x80\x8B", "'Etape4.bin\\xE2\\x80\\x8B'",
     "'Etape4.bin\\xE2\\x80\\x8B'"},
    {"no_break_space", "7342553\xC2\xA0", "'7342553\\xC2\\xA0'", "'7342553\\xC2\\xA0'"},
    {"soft_hyphen", "cl\xC2\xAD" "e", "'cl\\xC2\\xADe'", "'cl\\xC2\\xADe'"},
    {"word_joiner", "a\xE2\x81\xA0", "'a\\xE2\\x81\\xA0'", "'a\\xE2\\x81\\xA0'"},
    {"ideographic_space", "a\xE3\x80\x80", "'a\\xE3\\x80\\x80'", "'a\\xE3\\x80\\x80'"},
    {"line_separator", "a\xE2\x80\xA8", "'a\\xE2\\x80\\xA8'", "'a\\xE2\\x80\\xA8'"},
    {"variation_selector", "a\xEF\xB8\x8F", "'a\\xEF\\xB8\\x8F'", "'a\\xEF\\xB8\\x8F'"},
    {"private_use", "a\xEE\x80\x80", "'a\\xEE\\x80\\x80'", "'a\\xEE\\x80\\x80'"},
    {"unassigned", "a\xF1\x90\x80\x80" "z", "'a\\xF1\\x90\\x80\\x80z'",
     "'a\\xF1\\x90\\x80\\x80z'"},
    {"cyrillic_and_combining_accent", "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87" "e\xCC\x81",
     "'\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87" "e\xCC\x81'", "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87" "e\xCC\x81"},
};

class message_text : public testing::TestWithParam<shown_case> {};

TEST_P(message_text, is_one_printable_line_with_letters_of_every_script_kept) {
    const shown_case& c = GetParam();
    EXPECT_EQ(etape3::quoted(c.text), c.quoted);
    EXPECT_EQ(etape3::shown_name(c.text), c.shown);
}

INSTANTIATE_TEST_SUITE_P(cases, message_text, testing::ValuesIn(shown_cases), case_name);

TEST(message_text, cuts_long_values_at_a_character_but_never_a_name) {
    const auto in_quotes = [](const std::string& text) { return '\'' + text + '\''; };
    EXPECT_EQ(etape3::quoted(std::string(50, 'x')), in_quotes(std::string(40, 'x') + "..."));
    std::string accents;
    for (int i = 0; i < 50; ++i)
        accents += "\xC3\xA9";
    EXPECT_EQ(etape3::quoted(accents), in_quotes(accents.substr(0, 80) + "..."));
    EXPECT_EQ(etape3::shown_name(accents + " "), in_quotes(accents + " "));
}

}  // namespace
