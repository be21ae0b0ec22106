// "-" for a standard stream, wherever a file is named.
#pragma once

#include <string_view>

namespace etape3 {

// "-" names standard input where a file is read, and standard output where
// one is written, as it does for every tool.
inline bool is_standard_stream(std::string_view name) {
    return name == "-";
}

}  // namespace etape3
