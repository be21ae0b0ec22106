// How this system writes paths.
#pragma once

#include <string>
#include <string_view>

namespace etape3::platform {

// The characters after which a path's last name starts: '/' here; on
// Windows the '\' of its paths too, and the ':' after a drive's letter.
#ifdef _WIN32
inline constexpr std::string_view folder_separators = "/\\:";
#else
inline constexpr std::string_view folder_separators = "/";
#endif

// The path of `name` in `folder`, with one separator between them however
// the folder was typed: "programmes/" and "programmes" give the same path.
inline std::string path_in(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && folder_separators.find(path.back()) == std::string_view::npos) path += '/';
    return path.append(name);
}

}  // namespace etape3::platform
