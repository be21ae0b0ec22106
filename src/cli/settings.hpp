// The settings file as text: lines "name = value" for the settings of a
// program's table, with blank lines and "#" comments, read and written.
// settings_file.hpp reads it from the disk, in UTF-8 or UTF-16.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "option.hpp"
#include "result.hpp"

namespace etape3 {

// The most a settings file holds: a few lines, never a file of records.
inline constexpr std::size_t settings_file_max = 65536;

// Settings as a settings file writes them, one line "name = value" each,
// in the order given: what cle, casse and corrige write for etape3 to read.
std::string settings_lines(
    std::initializer_list<std::pair<std::string_view, std::int64_t>> settings);

// The settings in the text of a file; errors name file_name and the line.
outcome<std::vector<given_value>> parse_settings(const program_spec& program, std::string_view text,
                                                 std::string_view file_name);

// A settings file refused for what it is: "FILE: problem", a usage error.
failure settings_file_failure(std::string_view file_name, std::string_view problem);

// The settings in a file's bytes, as an editor saves them: UTF-8, or UTF-16
// after its mark. Bytes that no settings file holds (more than
// settings_file_max of them, or zero bytes, as records have) are refused
// for what they are; errors name file_name.
outcome<std::vector<given_value>> settings_in_bytes(const program_spec& program,
                                                    std::string_view bytes,
                                                    std::string_view file_name);

}  // namespace etape3
