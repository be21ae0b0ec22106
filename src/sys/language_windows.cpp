// The user's interface language on Windows.
#include <windows.h>

#include "language.hpp"

namespace etape3::platform {

bool system_language_is_french() {
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_FRENCH;
}

bool system_text_is_utf8() {
    return true;
}

}  // namespace etape3::platform
