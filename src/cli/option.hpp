// What a program takes: each program declares its options and settings once,
// in one table, and the readers of the command line and of the settings file
// make values from it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "result.hpp"

namespace etape3 {

enum class value_kind { flag, integer, text };

// One option or setting of a program.
struct option {
    std::string_view name = {};       // its name in the settings file and in messages
    char letter = 0;                  // -n; 0 when it has none
    std::string_view long_name = {};  // --config; empty when it has none
    value_kind kind = value_kind::flag;
    std::string_view metavar = {};  // for messages: "MODULUS"
    std::string_view meaning = {};  // for messages: "the modulus n"
    // What it is for, told to whoever gives it to another program of the
    // family: "the modulus n of a key"; empty when its name says enough.
    std::string_view purpose = {};
    std::int64_t min = INT64_MIN, max = INT64_MAX;  // the usable integers
    // What is usable, when the program checks more than a range itself:
    // messages say it instead of "<meaning> must be from <min> to <max>".
    std::string_view usable = {};
    bool required = false;
    // The value may be left out: given, it is attached (--worksheet=3);
    // left out, it is `min`.
    bool value_optional = false;
    bool on_command_line = true;
    bool in_settings_file = false;     // also a line "name = value" of the settings file
    bool names_settings_file = false;  // its value is the settings file to read
    // Given, the program needs no settings: the settings file is not read and
    // nothing is required (etape3 --lesson), as for --help.
    bool needs_no_settings = false;
    // Given, the first operand ends the options: the rest are that
    // operand's own arguments (corrige --run PROGRAM -x).
    bool operand_ends_options = false;
};

// o, told to be for `purpose`.
constexpr option with_purpose(option o, std::string_view purpose) {
    o.purpose = purpose;
    return o;
}

struct program_spec;

// The programs of the family, for an option given to the wrong one.
using program_family = std::span<const program_spec* const>;

struct program_spec {
    std::string_view name;
    std::string (*usage)();  // --help's text
    std::span<const option* const> options;
    std::size_t operands_max = 0;  // arguments that are not options
    // Whether the program reads standard input when no operand names its
    // input; an operand "-" always makes it.
    bool reads_standard_input = false;
};

// A value and where it was given, for messages: "option -n", "etape3.conf line 3".
struct given_value {
    const option* what;
    std::variant<bool, std::int64_t, std::string> value;
    std::string origin;
};

enum class integer_syntax { ok, not_integer, out_of_range };

// An optional sign followed by decimal digits, and nothing else.
integer_syntax parse_integer(std::string_view text, std::int64_t& value);

// The value of o given as text at origin, or why it is not usable. A value
// that is not an integer is told after `what`: "the value of option -d",
// "etape3.conf line 2: the value of d".
outcome<given_value> read_value(const option& o, std::string_view text, std::string origin,
                                const std::string& what);

// "n = 0 from option -n is not usable: the modulus n must be from 1 to ...";
// of an option that is no setting, "the value 0 of option --worksheet is
// not usable: ...".
std::string not_usable(const option& o, std::string_view value, std::string_view origin);

// What a program runs with: every value from the command line, else from
// the settings file. Looked up by an option of the program's table, which
// stands for its name, unique in the table.
class values {
  public:
    explicit values(std::vector<given_value> all, std::vector<std::string> operands = {})
        : all_(std::move(all)), operands_(std::move(operands)) {}

    const given_value* find(const option& o) const;
    bool flag(const option& o) const { return find(o) != nullptr; }
    std::optional<std::int64_t> integer(const option& o) const;
    std::optional<std::string> text(const option& o) const;
    const std::vector<std::string>& operands() const { return operands_; }

  private:
    std::vector<given_value> all_;
    std::vector<std::string> operands_;
};

}  // namespace etape3
