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

// "fr", "fr_CA", "fr_BE.UTF-8", "fr@euro": a French locale or language.
bool names_french(std::string_view locale);

// Whether messages are to be French, as gettext chooses a language: a "C"
// or "POSIX" locale (LC_ALL, then LC_MESSAGES, then LANG) means English;
// else the first French or English entry of LANGUAGE decides; else the
// locale; else, on Windows, the user's interface language.
bool wants_french();

// The user's interface language when no variable names one: true for
// French on Windows; false elsewhere.
bool system_language_is_french();

}  // namespace etape3::platform
