// The settings file read from the disk, or from standard input for "-",
// and the values a program runs with once it is read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "configuration.hpp"
#include "option.hpp"
#include "result.hpp"
#include "settings.hpp"

namespace etape3 {

// Reads and parses the file at path, or standard input for "-", without
// ever waiting: a FIFO without a writer reads as empty, and a terminal is
// refused. A missing file gives no settings unless `must_exist`; any other
// failure to read it is an error.
outcome<std::optional<std::vector<given_value>>> read_settings_file(const program_spec& program,
                                                                    const std::string& path,
                                                                    bool must_exist);

// configure(), reading the settings file that the options name, or the
// default one when it exists (when the program has settings at all). An
// option that needs no settings, given, gives the values of the command
// line alone.
outcome<values> configure(const program_spec& program, const command_line& given_options);

}  // namespace etape3
