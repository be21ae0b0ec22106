// The language and character set of this program's user, from its
// environment and its system.
#pragma once

#include "locale.hpp"

namespace etape3 {

// Whether messages are to be French for this program, as wants_french()
// of locale.hpp decides from its environment and its system.
bool wants_french();

// The character set of the text the programs write for people: on
// Windows always UTF-8, since a console gets it as UTF-16; elsewhere the
// locale's.
text_encoding people_text_encoding();

// Whether that is UTF-8.
bool text_is_utf8();

}  // namespace etape3
