// What the system itself says of the user's language, beside the locale's
// environment variables.
#pragma once

namespace etape3::platform {

// The user's interface language when no variable names one: true for
// French on Windows; false elsewhere.
bool system_language_is_french();

// Whether text for people is UTF-8 whatever the locale says: on Windows,
// where a console gets it as UTF-16 (write_text) and a file as UTF-8.
bool system_text_is_utf8();

}  // namespace etape3::platform
