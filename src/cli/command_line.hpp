// The command line, read from a program's table with the syntax of every
// GNU tool: bundled flags (-qn 7342553), attached values (-n7342553,
// --config=k.conf), unambiguous abbreviations of long options (--conf),
// and -- to end the options.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "option.hpp"
#include "result.hpp"

namespace etape3 {

struct command_line {
    enum class request { run, help, version };
    request what = request::run;
    std::vector<given_value> options;
    std::vector<std::string> operands;
};

// Reads args (without the program name). Errors end with a hint to run
// `program --help`, except for a value that is not a usable integer, which
// is told in one line like a bad setting. An unknown long option near a
// known one is answered with a suggestion, and an option that another
// program of `family` takes, with that program's name.
outcome<command_line> parse_command_line(const program_spec& program,
                                         std::span<const std::string> args,
                                         program_family family = {});

}  // namespace etape3
