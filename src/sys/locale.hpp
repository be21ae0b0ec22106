// What the user's locale says, read from its environment variables as the
// C library and gettext read them, the same on every system.
#pragma once

#include <string_view>

namespace etape3::platform {

// "fr_FR.UTF-8", "C.utf8": a locale whose character set is UTF-8.
bool names_utf8(std::string_view locale);

// Whether the locale's character set, from LC_ALL, then LC_CTYPE, then
// LANG, is UTF-8.
bool locale_is_utf8();

}  // namespace etape3::platform
