// How this system writes paths.
#pragma once

#include <string_view>

namespace etape3::platform {

// The characters after which a path's last name starts: '/' here; on
// Windows the '\' of its paths too, and the ':' after a drive's letter.
#ifdef _WIN32
inline constexpr std::string_view folder_separators = "/\\:";
#else
inline constexpr std::string_view folder_separators = "/";
#endif

}  // namespace etape3::platform
