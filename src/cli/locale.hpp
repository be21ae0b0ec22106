// The user's language and character set, read from the locale's
// environment variables as the C library and gettext read them, the same
// on every system.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace etape3 {

// The value of an environment variable that is set and not empty.
using environment_lookup = std::function<std::optional<std::string>(const char* name)>;

// "fr_FR.UTF-8", "C.utf8": a locale whose character set is UTF-8.
bool names_utf8(std::string_view locale);

// "fr", "fr_CA", "fr_BE.UTF-8", "fr@euro": a French locale or language.
bool names_french(std::string_view locale);

// Whether the locale's character set, from LC_ALL, then LC_CTYPE, then
// LANG, is UTF-8.
bool locale_is_utf8(const environment_lookup& variable);

// Whether messages are to be French, as gettext chooses a language: a "C"
// or "POSIX" locale (LC_ALL, then LC_MESSAGES, then LANG) means English;
// else the first French or English entry of LANGUAGE decides; else the
// locale; else the system's own interface language.
bool wants_french(const environment_lookup& variable, bool system_is_french);

// The same for this program, from its environment and its system.
bool wants_french();

// Whether the text the programs write for people may be UTF-8: on
// Windows always, since a console gets it as UTF-16; elsewhere when the
// locale's character set is.
bool text_is_utf8();

}  // namespace etape3
