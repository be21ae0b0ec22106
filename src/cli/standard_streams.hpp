// "-" for a standard stream, wherever a file is named.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace etape3 {

// "-" names standard input where a file is read, and standard output where
// one is written, as it does for every tool.
inline bool is_standard_stream(std::string_view name) {
    return name == "-";
}

// The file that an option such as -o names, or nothing when it names
// standard output: "-", or no option at all.
inline std::optional<std::string> output_file(std::optional<std::string> name) {
    if (name && is_standard_stream(*name)) return std::nullopt;
    return name;
}

}  // namespace etape3
