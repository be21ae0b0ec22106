#include "locale.hpp"

#include <string>

#include "platform.hpp"

namespace etape3::platform {

bool names_utf8(std::string_view locale) {
    const auto dot = locale.find('.');
    if (dot == std::string_view::npos) return false;
    std::string set;
    for (const char c : locale.substr(dot + 1, locale.find('@', dot) - dot - 1)) {
        if (c != '-') set += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return set == "utf8";
}

bool locale_is_utf8() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        if (const auto value = environment_variable(name)) return names_utf8(*value);
    }
    return false;
}

}  // namespace etape3::platform
