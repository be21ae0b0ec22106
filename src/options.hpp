// What a program takes: each program declares its options and settings once,
// in one table, and the functions here read the command line and the
// settings file from it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "failure.hpp"

namespace etape3 {

enum class value_kind { flag, integer, text };

// One option or setting of a program.
struct option {
    std::string_view name = {};       // its name in the settings file, and for values::
    char letter = 0;                  // -n; 0 when it has none
    std::string_view long_name = {};  // --config; empty when it has none
    value_kind kind = value_kind::flag;
    std::string_view metavar = {};                  // for messages: "MODULUS"
    std::string_view meaning = {};                  // for messages: "the modulus n"
    std::int64_t min = INT64_MIN, max = INT64_MAX;  // the usable integers
    // What is usable, when the program checks more than a range itself:
    // messages say it instead of "<meaning> must be from <min> to <max>".
    std::string_view usable = {};
    bool required = false;
    bool on_command_line = true;
    bool in_settings_file = false;     // also a line "name = value" of the settings file
    bool names_settings_file = false;  // its value is the settings file to read
};

struct program_spec {
    std::string_view name;
    std::string_view usage;  // --help's text
    std::span<const option> options;
    std::size_t operands_max = 0;  // arguments that are not options
    // Whether the program reads its input from standard input whatever the
    // arguments; otherwise only an operand "-" makes it.
    bool reads_standard_input = false;
};

// The settings file read when no option names one, if it exists.
inline constexpr std::string_view default_settings_file = "etape3.conf";

// A value and where it was given, for messages: "option -n", "etape3.conf line 3".
struct given {
    const option* what;
    std::variant<bool, std::int64_t, std::string> value;
    std::string origin;
};

struct command_line {
    enum class request { run, help, version };
    request what = request::run;
    std::vector<given> options;
    std::vector<std::string> operands;
};

// Reads args (without the program name). Errors end with a hint to run
// `program --help`, except for a value that is not a usable integer, which
// is told in one line like a bad setting.
outcome<command_line> parse_command_line(const program_spec& program,
                                         std::span<const std::string> args);

// For the readers of the command line and the settings file: the value of
// o given as text at origin, or why it is not usable. A value that is not an
// integer is told after `what`: "the value of option -d",
// "etape3.conf line 2: the value of d".
outcome<given> read_value(const option& o, std::string_view text, std::string origin,
                          const std::string& what);
std::string not_usable(const option& o, std::string_view value, std::string_view origin);

// What a program runs with: every value from the command line, else from
// the settings file, each required one present and every integer in range.
class values {
  public:
    explicit values(std::vector<given> all, std::vector<std::string> operands = {})
        : all_(std::move(all)), operands_(std::move(operands)) {}

    const given* find(std::string_view name) const;
    bool flag(std::string_view name) const;
    std::optional<std::int64_t> integer(std::string_view name) const;
    std::optional<std::string> text(std::string_view name) const;
    const std::vector<std::string>& operands() const { return operands_; }

  private:
    std::vector<given> all_;
    std::vector<std::string> operands_;
};

// The settings of a file already read: `file` is empty when the default
// file is absent; file_name is for messages.
outcome<values> configure(const program_spec& program, const command_line& given_options,
                          const std::optional<std::vector<given>>& file,
                          std::string_view file_name);

// The same, reading the settings file that the options name, or the default
// one when it exists (when the program has settings at all).
outcome<values> configure(const program_spec& program, const command_line& given_options);

}  // namespace etape3
