// The settings file: lines "name = value" for the key's numbers n, d and e,
// with blank lines and "#" comments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "failure.hpp"

namespace etape3 {

// A value and where it was given, for messages: "etape3.conf line 3", "option -n".
struct setting {
    std::int64_t value;
    std::string origin;
};

struct settings {
    std::optional<setting> n, d, e;

    // The slot of a known name, or nullptr.
    std::optional<setting>* find(std::string_view name);
    const std::optional<setting>* find(std::string_view name) const;
};

enum class integer_syntax { ok, not_integer, out_of_range };

// An optional sign followed by decimal digits, and nothing else.
integer_syntax parse_integer(std::string_view text, std::int64_t& value);

// Why text is not an integer, for a message that names it as `what`.
std::string integer_problem(integer_syntax problem, std::string_view what, std::string_view text);

// Text quoted for a message, with unprintable bytes escaped and long text cut.
std::string quoted(std::string_view text);

// Settings from the text of a file; errors name file_name and the line.
outcome<settings> parse_settings(std::string_view text, std::string_view file_name);

// Reads and parses the file at path. A missing file gives no settings
// unless `must_exist`; any other failure to read it is an error.
outcome<std::optional<settings>> read_settings_file(const std::string& path, bool must_exist);

}  // namespace etape3
