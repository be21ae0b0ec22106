#include "user_language.hpp"

#include "language.hpp"
#include "process.hpp"

namespace etape3 {

bool wants_french() {
    return wants_french(platform::environment_variable, platform::system_language_is_french());
}

text_encoding people_text_encoding() {
    return platform::system_text_is_utf8() ? text_encoding::utf8
                                           : locale_encoding(platform::environment_variable);
}

bool text_is_utf8() {
    return people_text_encoding() == text_encoding::utf8;
}

}  // namespace etape3
