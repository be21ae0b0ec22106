// The values a program runs with: the command line's, then the settings
// file's, each checked, or the one message that refuses them.
#include "configuration.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "case_name.hpp"
#include "chiffre_options.hpp"
#include "etape3_options.hpp"
#include "settings.hpp"
#include "settings_file.hpp"

namespace {

using testing_support::case_name;
using testing_support::PrintTo;

// "n=5 d=3" in the order of the program's table, then the operands; or
// the message that refused the values.
std::string configured(const etape3::program_spec& program, const std::vector<std::string>& args,
                       const char* file) {
    const auto options = etape3::parse_command_line(program, args);
    if (!options.ok()) return options.error().message;
    std::optional<std::vector<etape3::given_value>> settings;
    if (file != nullptr) {
        auto parsed = etape3::parse_settings(program, file, "key.conf");
        if (!parsed.ok()) return parsed.error().message;
        settings = std::move(parsed.value());
    }
    const auto all = etape3::configure(program, options.value(), settings, "key.conf");
    if (!all.ok()) return all.error().message;
    std::string out;
    for (const etape3::option* o : program.options) {
        if (o->kind == etape3::value_kind::flag) {
            if (all.value().flag(*o)) out += std::string(o->name) + " ";
        } else if (o->kind == etape3::value_kind::integer) {
            if (const auto v = all.value().integer(*o))
                out += std::string(o->name) + "=" + std::to_string(*v) + " ";
        } else if (const auto v = all.value().text(*o)) {
            out += std::string(o->name) + "=" + *v + " ";
        }
    }
    for (const std::string& operand : all.value().operands())
        out += "[" + operand + "] ";
    return out;
}

struct configure_case {
    const char* name;
    const etape3::program_spec* program = &etape3::etape3_program;
    std::vector<std::string> args;
    const char* file;  // the settings file's text, nullptr when there is none
    std::string expected;
};

const configure_case configure_cases[] = {
    {.name = "command_line_alone",
     .args = {"-n", "5", "-d", "3", "x.bin"},
     .file = nullptr,
     .expected = "n=5 d=3 [x.bin] "},
    {.name = "file_alone",
     .args = {},
     .file = "n = 7342553\nd = 40973\ne = 3715013\n",
     .expected = "n=7342553 d=40973 e=3715013 "},
    {.name = "command_line_over_the_file",
     .args = {"-n", "5", "-q"},
     .file = "n = 7342553\nd = 40973\n",
     .expected = "n=5 d=40973 quiet "},
    {.name = "overridden_value_out_of_range",
     .args = {"-n", "5", "-d", "3"},
     .file = "n = 0\n",
     .expected = "n = 0 from key.conf line 1 is not usable: the modulus n must be from 1 to "
                 "3037000500"},
    {.name = "command_line_value_out_of_range",
     .args = {"-n", "3037000501"},
     .file = "d = 3\n",
     .expected = "n = 3037000501 from option -n is not usable: the modulus n must be from 1 to "
                 "3037000500"},
    {.name = "other_programs_setting_checked_but_unused",
     .program = &etape3::chiffre_program,
     .args = {},
     .file = "n = 7342553\ne = 3715013\nd = 40973\n",
     .expected = "n=7342553 d=40973 e=3715013 "},
    {.name = "required_value_missing_from_the_file",
     .args = {},
     .file = "n = 5\n",
     .expected = "the exponent d is missing: give -d EXPONENT, or a line 'd = EXPONENT' in "
                 "key.conf; d must be from 1 to 9223372036854775807"},
    {.name = "required_value_missing_without_a_file",
     .args = {"-d", "3"},
     .file = nullptr,
     .expected = "the modulus n is missing: give -n MODULUS, or a line 'n = MODULUS' in key.conf "
                 "(there is no such file here); n must be from 1 to 3037000500"},
    {.name = "chiffre_modulus_below_a_byte",
     .program = &etape3::chiffre_program,
     .args = {"-n", "255", "-e", "3"},
     .file = nullptr,
     .expected = "n = 255 from option -n is not usable: the modulus n must be from 256 to "
                 "3037000500"},
    {.name = "valued_option_given_twice",
     .args = {"-n", "5", "-n", "7", "-d", "3"},
     .file = nullptr,
     .expected = "option -n is given twice\nTry 'etape3 --help' for more information."},
};

class configure_values : public testing::TestWithParam<configure_case> {};

TEST_P(configure_values, merge_the_command_line_over_the_file_or_say_what_is_wrong) {
    const configure_case& c = GetParam();
    EXPECT_EQ(configured(*c.program, c.args, c.file), c.expected);
}

INSTANTIATE_TEST_SUITE_P(cases, configure_values, testing::ValuesIn(configure_cases), case_name);

// Standard input cannot give both the settings and the input; refused
// before anything is read.
TEST(configure, refuses_standard_input_as_both_settings_and_input) {
    struct row {
        const etape3::program_spec* program;
        std::vector<std::string> args;
    };
    const row rows[] = {
        {&etape3::etape3_program, {"-c", "-", "-"}},
        {&etape3::chiffre_program, {"-c", "-"}},
        {&etape3::chiffre_program, {"-c", "-", "-"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.program->name) + " with " + r.args[0] + " " +
                     (r.args.size() > 1 ? r.args[1] : "") + (r.args.size() > 2 ? " -" : ""));
        const auto options = etape3::parse_command_line(*r.program, r.args);
        ASSERT_TRUE(options.ok());
        const auto all = etape3::configure(*r.program, options.value());
        ASSERT_FALSE(all.ok());
        EXPECT_EQ(all.error().message,
                  "standard input cannot be both the settings file and the input: give the "
                  "settings in a file");
    }
}

}  // namespace
