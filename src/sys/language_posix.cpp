// On POSIX systems the locale's variables alone tell the user's language.
#include "language.hpp"

namespace etape3::platform {

bool system_language_is_french() {
    return false;
}

bool system_text_is_utf8() {
    return false;
}

}  // namespace etape3::platform
