#include "settings.hpp"
#include "settings_file.hpp"

#include <gtest/gtest.h>

#include "case_name.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "etape3_options.hpp"
#include "unicode.hpp"

namespace {

using testing_support::case_name;
using testing_support::PrintTo;

std::optional<std::int64_t> integer_named(const std::vector<etape3::given_value>& found,
                                          std::string_view name) {
    for (const etape3::given_value& g : found) {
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
    {.name = "plain",
     .text = "n = 7342553\nd = 40973\n",
     .n = 7342553,
     .d = 40973,
     .e = none,
     .error = nullptr},
    {.name = "no_spaces_no_final_newline",
     .text = "n=7342553\nd=40973",
     .n = 7342553,
     .d = 40973,
     .e = none,
     .error = nullptr},
    {.name = "tabs_and_spaces",
     .text = " \tn\t=  7342553 \t\n",
     .n = 7342553,
     .d = none,
     .e = none,
     .error = nullptr},
    {.name = "comments_and_blank_lines",
     .text = "# key\n\n   \n  # n = 1\nd = 3\n",
     .n = none,
     .d = 3,
     .e = none,
     .error = nullptr},
    {.name = "windows_editor",
     .text = "\xEF\xBB\xBFn = 7342553\r\nd = 40973\r\n",
     .n = 7342553,
     .d = 40973,
     .e = none,
     .error = nullptr},
    {.name = "public_exponent",
     .text = "n = 7342553\ne = 3715013\nd = 40973\n",
     .n = 7342553,
     .d = 40973,
     .e = 3715013,
     .error = nullptr},
    {.name = "values_kept_as_given",
     .text = "n = -1\nd = 0\n",
     .n = -1,
     .d = 0,
     .e = none,
     .error = nullptr},
    {.name = "empty", .text = "", .n = none, .d = none, .e = none, .error = nullptr},
    {.name = "no_equals",
     .text = "n 7342553\n",
     .n = none,
     .d = none,
     .e = none,
     .error = "key.conf line 1: expected a setting 'name = value', found 'n 7342553'"},
    {.name = "unknown_name",
     .text = "n = 1\nmodulus = 5\n",
     .n = none,
     .d = none,
     .e = none,
     .error = "key.conf line 2: unknown setting 'modulus'"},
    {.name = "uppercase_name",
     .text = "N = 5\n",
     .n = none,
     .d = none,
     .e = none,
     .error = "key.conf line 1: unknown setting 'N'"},
    {.name = "set_twice",
     .text = "n = 1\n\nn = 1\n",
     .n = none,
     .d = none,
     .e = none,
     .error = "key.conf line 3: n is set twice (first on key.conf line 1)"},
    {.name = "empty_value",
     .text = "d =\n",
     .n = none,
     .d = none,
     .e = none,
     .error = "key.conf line 1: the value of d '' is not a decimal integer"},
    {.name = "not_a_number",
     .text = "d = forty\n",
     .n = none,
     .d = none,
     .e = none,
     .error = "key.conf line 1: the value of d 'forty' is not a decimal integer"},
    {.name = "comment_after_the_value",
     .text = "n = 7342553   # le module\nd = 5\t# five # and more\n",
     .n = 7342553,
     .d = 5,
     .e = none,
     .error = nullptr},
    {.name = "hash_without_a_blank_before_it",
     .text = "d = 5#five\n",
     .n = none,
     .d = none,
     .e = none,
     .error = "key.conf line 1: the value of d '5#five' is not a decimal integer"},
    {.name = "comment_in_place_of_the_value",
     .text = "d = # five\n",
     .n = none,
     .d = none,
     .e = none,
     .error = "key.conf line 1: the value of d '' is not a decimal integer"},
    {.name = "overflow",
     .text = "n = 9223372036854775808\n",
     .n = none,
     .d = none,
     .e = none,
     .error = "n = 9223372036854775808 from key.conf line 1 is not usable: the modulus n must be "
              "from 1 to "
              "3037000500"},
    {.name = "ignored_setting_beyond_64_bits",
     .text = "e = -9223372036854775809\n",
     .n = none,
     .d = none,
     .e = none,
     .error = "e = -9223372036854775809 from key.conf line 1 is not usable: the public exponent e "
              "must be "
              "from -9223372036854775808 to 9223372036854775807"},
    {.name = "utf16_little_endian",
     .text = std::string("\xFF\xFEn\0 \0=\0 \0\x33\0\r\0\n\0#\0 \0\xE9\0", 22),
     .n = 3,
     .d = none,
     .e = none,
     .error = nullptr},
    {.name = "utf16_big_endian",
     .text = std::string("\xFE\xFF\0d\0=\0\x35", 8),
     .n = none,
     .d = 5,
     .e = none,
     .error = nullptr},
    {.name = "utf16_comment_outside_the_bmp",
     .text = std::string("\xFF\xFE#\0\x3D\xD8\x00\xDE\n\0d\0=\0\x37\0", 16),
     .n = none,
     .d = 7,
     .e = none,
     .error = nullptr},
    {.name = "bom_only_at_start",
     .text = "n = 1\n\xEF\xBB\xBF"
             "d = 2\n",
     .n = none,
     .d = none,
     .e = none,
     .error = "key.conf line 2: unknown setting '\\xEF\\xBB\\xBFd'"},
    {.name = "lone_carriage_return",
     .text = "n = 1\rd = 2\n",
     .n = none,
     .d = none,
     .e = none,
     .error = "key.conf line 1: the value of n '1\\x0Dd = 2'"},
    {.name = "nul_byte",
     .text = std::string("n = 1\0\n", 7),
     .n = none,
     .d = none,
     .e = none,
     .error = "key.conf line 1: the value of n '1\\x00'"},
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

// A settings file of 64 KiB is read; a byte more, and it is no settings file.
TEST(settings_file, is_read_up_to_65536_bytes_and_refused_beyond) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("etape3-settings-" + std::to_string(std::random_device()()));
    for (const std::size_t size : {std::size_t{65536}, std::size_t{65537}}) {
        SCOPED_TRACE(std::to_string(size) + " bytes");
        std::string text = "n = 7342553\nd = 40973\n#";
        text += std::string(size - text.size() - 1, 'x') + "\n";
        ASSERT_EQ(text.size(), size);
        std::ofstream(path, std::ios::binary) << text;
        const auto read = etape3::read_settings_file(etape3::etape3_program, path.string(), true);
        if (size == 65536) {
            ASSERT_TRUE(read.ok()) << read.error().message;
            ASSERT_TRUE(read.value().has_value());
            EXPECT_EQ(integer_named(*read.value(), "d"), 40973);
        } else {
            ASSERT_FALSE(read.ok());
            EXPECT_NE(read.error().message.find("larger than 65536 bytes"), std::string::npos)
                << read.error().message;
        }
    }
    std::filesystem::remove(path);
}

TEST(settings_file, records_where_each_value_came_from) {
    const auto parsed =
        etape3::parse_settings(etape3::etape3_program, "# key\nd = 3\nn = 5\n", "etape3.conf");
    ASSERT_TRUE(parsed.ok());
    ASSERT_EQ(parsed.value().size(), 2u);
    EXPECT_EQ(parsed.value()[0].origin, "etape3.conf line 2");
    EXPECT_EQ(parsed.value()[1].origin, "etape3.conf line 3");
}

}  // namespace
