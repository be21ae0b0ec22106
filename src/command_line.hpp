// The options of both programs: a key setting per letter (-n, -d, -e), a
// settings file (-c, --config), --help and --version.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "failure.hpp"
#include "settings.hpp"

namespace etape3 {

struct command_line {
    enum class request { run, help, version };
    request what = request::run;
    std::optional<std::string> config_file;
    settings given;  // the settings given as options
};

// Reads args (without the program name). `letters` are the key settings the
// program takes as options, such as "nd". Errors end with a hint to run
// `program --help`.
outcome<command_line> parse_command_line(std::span<char* const> args, std::string_view program,
                                         std::string_view letters);

}  // namespace etape3
