// Files that the programs write whole: why one could not be, in the words
// that messages use, and a file of a few bytes written in one call.
#pragma once

#include <string>
#include <string_view>

#include "result.hpp"
#include "whole_file.hpp"

namespace etape3 {

// Why a file could not be started at path: its folder, when that refused
// the new file a replaced one needs, or the file itself.
failure start_failure(std::string_view path, platform::file_kind kind,
                      const platform::whole_file::started& started);

// bytes written whole into the file at path, or left as it was: done, or
// the failure to report.
result write_whole_file(const std::string& path, platform::file_kind kind, std::string_view bytes);

}  // namespace etape3
