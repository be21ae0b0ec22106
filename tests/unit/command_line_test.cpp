#include "command_line.hpp"

#include <gtest/gtest.h>

#include "case_name.hpp"

#include <optional>
#include <string>
#include <vector>

#include "chiffre_options.hpp"
#include "cle_options.hpp"
#include "etape3_options.hpp"
#include "family.hpp"

namespace {

using testing_support::case_name;
using testing_support::PrintTo;

using etape3::command_line;

constexpr auto run = command_line::request::run;
constexpr auto help = command_line::request::help;
constexpr auto version = command_line::request::version;

// What the command line gave for the setting called `name`, as text.
std::optional<std::string> value_of(const command_line& got, std::string_view name) {
    for (const etape3::given_value& g : got.options) {
        if (g.what->name != name) continue;
        if (const auto* i = std::get_if<std::int64_t>(&g.value)) return std::to_string(*i);
        if (const auto* t = std::get_if<std::string>(&g.value)) return *t;
        return "yes";
    }
    return std::nullopt;
}

struct options_case {
    const char* name;
    const etape3::program_spec* program = &etape3::etape3_program;
    std::vector<std::string> args;
    command_line::request what = run;
    // "setting=value" for each value given, in the order of the program's table.
    std::vector<std::string> values = {};
    std::vector<std::string> operands = {};
    const char* error = nullptr;  // nullptr when the arguments are valid
};

// The options of every program, in the syntax of every GNU tool.
const options_case options_cases[] = {
    {.name = "nothing", .args = {}},
    {.name = "key", .args = {"-n", "7342553", "-d", "40973"}, .values = {"n=7342553", "d=40973"}},
    {.name = "attached_values",
     .args = {"-n7342553", "-d40973"},
     .values = {"n=7342553", "d=40973"}},
    {.name = "negative_value", .args = {"-n", "-5"}, .values = {"n=-5"}},
    {.name = "config_short", .args = {"-c", "my.conf"}, .values = {"config=my.conf"}},
    {.name = "config_long",
     .args = {"--config", "my.conf", "-d", "3"},
     .values = {"d=3", "config=my.conf"}},
    {.name = "config_equals", .args = {"--config=my.conf"}, .values = {"config=my.conf"}},
    {.name = "bundled_flag_and_value",
     .args = {"-qn", "7342553"},
     .values = {"n=7342553", "quiet=yes"}},
    {.name = "bundled_flag_and_attached_value",
     .args = {"-qn7342553"},
     .values = {"n=7342553", "quiet=yes"}},
    {.name = "bundled_flag_and_settings_file",
     .args = {"-qc", "k.conf"},
     .values = {"config=k.conf", "quiet=yes"}},
    {.name = "abbreviated_long_option",
     .args = {"--conf", "k.conf", "--qu"},
     .values = {"config=k.conf", "quiet=yes"}},
    {.name = "abbreviated_with_equals", .args = {"--conf=k.conf"}, .values = {"config=k.conf"}},
    {.name = "abbreviated_version", .args = {"--vers"}, .what = version},
    {.name = "abbreviated_help", .args = {"--he"}, .what = help},
    {.name = "chiffre_abbreviated_config",
     .program = &etape3::chiffre_program,
     .args = {"--c=k.conf", "-e3"},
     .values = {"e=3", "config=k.conf"}},
    {.name = "cle_attached_primes_and_abbreviated_bits",
     .program = &etape3::cle_program,
     .args = {"-p61", "-q", "53", "--b=12", "-o-"},
     .values = {"p=61", "q=53", "bits=12", "o=-"}},
    {.name = "help", .args = {"--help"}, .what = help},
    {.name = "help_short_after_options",
     .args = {"-n", "5", "-h"},
     .what = help,
     .values = {"n=5"}},
    {.name = "help_in_a_bundle", .args = {"-qh"}, .what = help, .values = {"quiet=yes"}},
    {.name = "help_before_bad_option", .args = {"--help", "--bogus"}, .what = help},
    {.name = "version", .args = {"--version"}, .what = version},
    {.name = "input_file",
     .args = {"-n", "5", "other.bin"},
     .values = {"n=5"},
     .operands = {"other.bin"}},
    {.name = "standard_input", .args = {"-"}, .operands = {"-"}},
    {.name = "quiet_twice", .args = {"-q", "--quiet"}, .values = {"quiet=yes"}},
    {.name = "double_dash_ends_the_options", .args = {"-n", "5", "--"}, .values = {"n=5"}},
    {.name = "option_after_double_dash", .args = {"--", "-n"}, .operands = {"-n"}},
    {.name = "unknown_option",
     .args = {"-x"},
     .error = "unknown option '-x'\nTry 'etape3 --help' for more information."},
    {.name = "unknown_letter_in_a_bundle", .args = {"-qx"}, .error = "unknown option '-x'\nTry"},
    {.name = "other_program_letter", .args = {"-e", "5"}, .error = "unknown option '-e'"},
    {.name = "unknown_long_option",
     .args = {"--modulus=5"},
     .error = "unknown option '--modulus'\nTry"},
    {.name = "near_miss",
     .args = {"--quite"},
     .error = "unknown option '--quite'; did you mean '--quiet'?\nTry"},
    {.name = "near_miss_of_help",
     .program = &etape3::cle_program,
     .args = {"--hlep"},
     .error = "unknown option '--hlep'; did you mean '--help'?"},
    {.name = "missing_value",
     .args = {"-d", "5", "-n"},
     .error = "option -n needs a value\nTry 'etape3 --help'"},
    {.name = "missing_value_after_a_bundle", .args = {"-qn"}, .error = "option -n needs a value"},
    {.name = "missing_config", .args = {"--config"}, .error = "option --config needs a value"},
    {.name = "missing_config_abbreviated",
     .args = {"--con"},
     .error = "option --config needs a value"},
    {.name = "second_input_file",
     .args = {"a.bin", "-n", "5", "b.bin"},
     .error = "unexpected argument 'b.bin'\nTry"},
    {.name = "quiet_with_value", .args = {"--quiet=yes"}, .error = "option --quiet takes no value"},
    {.name = "quiet_abbreviated_with_value",
     .args = {"--q=yes"},
     .error = "option --quiet takes no value"},
    {.name = "not_a_number",
     .args = {"-n", "0x10"},
     .error = "the value of option -n '0x10' is not a decimal integer"},
    {.name = "overflow",
     .args = {"-d", "9223372036854775808"},
     .error = "d = 9223372036854775808 from option -d is not usable: the exponent d must be from 1 "
              "to 9223372036854775807"},
    {.name = "overflow_far_beyond_64_bits",
     .args = {"-n", "-99999999999999999999999999999999999999999999999"},
     .error = "n = -999999999999999999999999999999999999999... from option -n is not usable: the "
              "modulus n must be from 1 to 3037000500"},
    {.name = "two_after_double_dash",
     .args = {"--", "-n", "5"},
     .error = "unexpected argument '5'\nTry"},
    {.name = "control_characters_escaped",
     .args = {"--\x1B[31m"},
     .error = "unknown option '--\\x1B[31m'"},
    {.name = "given_twice", .args = {"-n", "5", "-n", "6"}, .error = "option -n is given twice"},
    {.name = "config_twice",
     .args = {"-c", "a", "--conf", "b"},
     .error = "the settings file is given twice"},
    {.name = "help_with_value", .args = {"--help=yes"}, .error = "option --help takes no value"},
};

class options : public testing::TestWithParam<options_case> {};

TEST_P(options, are_read_from_the_table_or_refused_with_a_hint) {
    const options_case& c = GetParam();
    const auto parsed = etape3::parse_command_line(*c.program, c.args);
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
    std::vector<std::string> values;
    for (const etape3::option* o : c.program->options) {
        if (const auto v = value_of(got, o->name))
            values.push_back(std::string(o->name) + "=" + *v);
    }
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(got.operands, c.operands);
    // Messages name a value by the option as the program knows it, never by an abbreviation.
    for (const etape3::given_value& g : got.options) {
        EXPECT_TRUE(g.origin == std::string("option -") + g.what->letter ||
                    g.origin == "option --" + std::string(g.what->long_name))
            << g.origin;
    }
}

INSTANTIATE_TEST_SUITE_P(cases, options, testing::ValuesIn(options_cases), case_name);

// Two long options that share their first letters, as a program may have.
constexpr etape3::option config{
    .name = "config", .long_name = "config", .kind = etape3::value_kind::text};
constexpr etape3::option color{.name = "color", .long_name = "color"};
constexpr const etape3::option* sharing[] = {&config, &color};
std::string no_help() {
    return "";
}
const etape3::program_spec sharing_program{"demo", no_help, sharing};

TEST(options, that_an_abbreviation_could_mean_twice_are_refused_with_the_candidates) {
    const std::vector<std::string> args = {"--co"};
    const auto parsed = etape3::parse_command_line(sharing_program, args);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().message,
              "option '--co' is ambiguous; it could be '--config', '--color'\n"
              "Try 'demo --help' for more information.");
    const std::vector<std::string> longer = {"--con", "x", "--col"};
    ASSERT_TRUE(etape3::parse_command_line(sharing_program, longer).ok());
}

// Whether `program` itself takes `form` (-x, or --name or an abbreviation of it).
bool takes(const etape3::program_spec& program, std::string_view form) {
    for (const etape3::option* o : program.options) {
        if (!o->on_command_line) continue;
        if (form.size() == 2 && o->letter == form[1]) return true;
        if (form.starts_with("--") && !o->long_name.empty() &&
            o->long_name.starts_with(form.substr(2)))
            return true;
    }
    return form == "-h";
}

// Every option of every program, given to another program of the family
// that does not take it, is refused with the name of a program that does:
// a student's etape3 --class, a teacher's cle --run.
TEST(command_line, names_the_program_that_takes_an_option_of_another) {
    const etape3::program_family family = etape3::family_programs();
    for (const etape3::program_spec* program : family) {
        for (const etape3::program_spec* other : family) {
            if (other == program) continue;
            for (const etape3::option* o : other->options) {
                if (!o->on_command_line) continue;
                std::vector<std::string> forms;
                if (o->letter != 0) forms.push_back(std::string("-") + o->letter);
                if (!o->long_name.empty()) forms.push_back("--" + std::string(o->long_name));
                for (const std::string& form : forms) {
                    if (takes(*program, form)) continue;
                    SCOPED_TRACE(std::string(program->name) + " " + form);
                    const auto parsed = etape3::parse_command_line(
                        *program, std::vector<std::string>{form}, family);
                    ASSERT_FALSE(parsed.ok());
                    const std::string& message = parsed.error().message;
                    EXPECT_EQ(parsed.error().status, 2);
                    const std::size_t end = message.find(" takes it");
                    ASSERT_NE(end, std::string::npos) << message;
                    const std::size_t start = message.rfind(' ', end - 1) + 1;
                    const std::string named = message.substr(start, end - start);
                    const etape3::program_spec* taker = nullptr;
                    for (const etape3::program_spec* p : family)
                        if (p->name == named) taker = p;
                    ASSERT_NE(taker, nullptr) << message;
                    EXPECT_NE(taker, program) << message;
                    EXPECT_TRUE(takes(*taker, form)) << message;
                }
            }
        }
    }
}

}  // namespace
