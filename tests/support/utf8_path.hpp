// Paths as UTF-8 strings and back: on Windows too, where fs::path's own
// string() would use the ANSI code page and lose names in other scripts.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

inline std::string utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

inline std::filesystem::path path_of(const std::string& utf8_name) {
    return std::filesystem::path(std::u8string(utf8_name.begin(), utf8_name.end()));
}

}  // namespace testing_support
