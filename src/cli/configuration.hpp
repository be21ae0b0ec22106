// The values a program runs with: the command line's, then the settings
// file's for what the command line leaves out, each checked.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.hpp"
#include "option.hpp"
#include "result.hpp"

namespace etape3 {

// The settings file read when no option names one, if it exists.
inline constexpr std::string_view default_settings_file = "etape3.conf";

// The values of a settings file already read: `file` is empty when the
// default file is absent; file_name is for messages. Every integer of the
// file is in its range, overridden or not, and every required one is there.
// When the default file is absent, a missing value's message names what
// the names in the folder, which `nearby` lists when asked, suggest instead.
using folder_names = std::function<std::vector<std::string>()>;
outcome<values> configure(const program_spec& program, const command_line& given_options,
                          const std::optional<std::vector<given_value>>& file,
                          std::string_view file_name, const folder_names& nearby = {});

}  // namespace etape3
