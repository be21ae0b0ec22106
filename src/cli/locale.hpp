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

// The character set that text for people is written in.
enum class text_encoding { utf8, latin1, ascii };

// The character set a locale names: UTF-8; Latin-1 for ISO-8859-1 and
// ISO-8859-15 (written "fr_FR.ISO-8859-1", "fr_FR.iso885915", "fr_FR@euro"),
// which have every letter of French but œ; else ASCII.
text_encoding encoding_of(std::string_view locale);

// "fr", "fr_CA", "fr_BE.UTF-8", "fr@euro": a French locale or language.
bool names_french(std::string_view locale);

// The locale's character set, from LC_ALL, then LC_CTYPE, then LANG.
text_encoding locale_encoding(const environment_lookup& variable);

// Whether messages are to be French, as gettext chooses a language: a "C"
// or "POSIX" locale (LC_ALL, then LC_MESSAGES, then LANG) means English;
// else the first French or English entry of LANGUAGE decides; else the
// locale; else the system's own interface language.
bool wants_french(const environment_lookup& variable, bool system_is_french);

}  // namespace etape3
