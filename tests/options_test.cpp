#include "options.hpp"

#include <gtest/gtest.h>

#include "case_name.hpp"

#include <optional>
#include <string>
#include <vector>

#include "programs.hpp"

namespace {

using testing_support::case_name;
using testing_support::PrintTo;

using etape3::command_line;

struct options_case {
    const char* name;
    std::vector<std::string> args;
    command_line::request what;
    std::optional<std::int64_t> n, d;
    std::optional<std::string> config;
    const char* error;  // nullptr when the arguments are valid
    std::vector<std::string> operands = {};
};

constexpr auto none = std::nullopt;
constexpr auto run = command_line::request::run;

const options_case options_cases[] = {
    {"nothing", {}, run, none, none, none, nullptr},
    {"key", {"-n", "7342553", "-d", "40973"}, run, 7342553, 40973, none, nullptr},
    {"glued_values", {"-n7342553", "-d40973"}, run, 7342553, 40973, none, nullptr},
    {"negative_value", {"-n", "-5"}, run, -5, none, none, nullptr},
    {"config_short", {"-c", "my.conf"}, run, none, none, "my.conf", nullptr},
    {"config_long", {"--config", "my.conf", "-d", "3"}, run, none, 3, "my.conf", nullptr},
    {"config_equals", {"--config=my.conf"}, run, none, none, "my.conf", nullptr},
    {"help", {"--help"}, command_line::request::help, none, none, none, nullptr},
    {"help_short_after_options",
     {"-n", "5", "-h"},
     command_line::request::help,
     5,
     none,
     none,
     nullptr},
    {"help_before_bad_option",
     {"--help", "--bogus"},
     command_line::request::help,
     none,
     none,
     none,
     nullptr},
    {"version", {"--version"}, command_line::request::version, none, none, none, nullptr},
    {"unknown_option",
     {"-x"},
     run,
     none,
     none,
     none,
     "unknown option '-x'\nTry 'etape3 --help' for more information."},
    {"other_program_letter", {"-e", "5"}, run, none, none, none, "unknown option '-e'"},
    {"unknown_long_option", {"--modulus=5"}, run, none, none, none, "unknown option '--modulus'"},
    {"missing_value",
     {"-d", "5", "-n"},
     run,
     none,
     none,
     none,
     "option -n needs a value\nTry 'etape3 --help'"},
    {"missing_config", {"--config"}, run, none, none, none, "option --config needs a value"},
    {"input_file", {"-n", "5", "other.bin"}, run, 5, none, none, nullptr, {"other.bin"}},
    {"standard_input", {"-"}, run, none, none, none, nullptr, {"-"}},
    {"second_input_file",
     {"a.bin", "-n", "5", "b.bin"},
     run,
     none,
     none,
     none,
     "unexpected argument 'b.bin'\nTry"},
    {"quiet", {"-q", "--quiet"}, run, none, none, none, nullptr},
    {"quiet_with_value", {"--quiet=yes"}, run, none, none, none, "option --quiet takes no value"},
    {"not_a_number",
     {"-n", "0x10"},
     run,
     none,
     none,
     none,
     "the value of option -n '0x10' is not a decimal integer"},
    {"overflow",
     {"-d", "9223372036854775808"},
     run,
     none,
     none,
     none,
     "d = 9223372036854775808 from option -d is not usable: the exponent d must be from 1 to "
     "9223372036854775807"},
    {"overflow_far_beyond_64_bits",
     {"-n", "-99999999999999999999999999999999999999999999999"},
     run,
     none,
     none,
     none,
     "n = -999999999999999999999999999999999999999... from option -n is not usable: the modulus "
     "n must be from 1 to 3037000500"},
    {"double_dash_ends_the_options", {"-n", "5", "--"}, run, 5, none, none, nullptr},
    {"option_after_double_dash", {"--", "-n"}, run, none, none, none, nullptr, {"-n"}},
    {"two_after_double_dash",
     {"--", "-n", "5"},
     run,
     none,
     none,
     none,
     "unexpected argument '5'\nTry"},
    {"control_characters_escaped",
     {"--\x1B[31m"},
     run,
     none,
     none,
     none,
     "unknown option '--\\x1B[31m'"},
    {"given_twice", {"-n", "5", "-n", "6"}, run, none, none, none, "option -n is given twice"},
    {"config_twice",
     {"-c", "a", "--config", "b"},
     run,
     none,
     none,
     none,
     "the settings file is given twice"},
    {"help_with_value", {"--help=yes"}, run, none, none, none, "option --help takes no value"},
};

class options : public testing::TestWithParam<options_case> {};

TEST_P(options, are_read_into_settings_or_refused_with_a_hint) {
    const options_case& c = GetParam();
    const auto parsed = etape3::parse_command_line(etape3::etape3_program, c.args);
    if (c.error != nullptr) {
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error().status, etape3::exit_usage);
        EXPECT_NE(parsed.error().message.find(c.error), std::string::npos)
            << parsed.error().message;
        return;
    }
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    const command_line& got = parsed.value();
    EXPECT_EQ(got.what, c.what);
    const etape3::values given(got.options, got.operands);
    EXPECT_EQ(given.text("config"), c.config);
    EXPECT_EQ(given.integer("n"), c.n);
    EXPECT_EQ(given.integer("d"), c.d);
    EXPECT_EQ(given.operands(), c.operands);
    if (const auto* n = given.find("n")) {
        EXPECT_EQ(n->origin, "option -n");
    }
}

INSTANTIATE_TEST_SUITE_P(cases, options, testing::ValuesIn(options_cases), case_name);

}  // namespace
