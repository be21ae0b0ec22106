#include "locale.hpp"

namespace etape3 {

namespace {

// The locale that messages follow: the first of LC_ALL, LC_MESSAGES, LANG set.
std::optional<std::string> messages_locale(const environment_lookup& variable) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (auto value = variable(name)) return value;
    }
    return std::nullopt;
}

bool is_c_locale(std::string_view locale) {
    return locale == "C" || locale == "POSIX" || locale.starts_with("C.");
}

bool names_english(std::string_view locale) {
    return locale == "en" || locale.starts_with("en_") || locale.starts_with("en.") ||
           locale.starts_with("en@");
}

}  // namespace

text_encoding encoding_of(std::string_view locale) {
    const auto dot = locale.find('.');
    if (dot == std::string_view::npos) {
        // glibc's fr_FR@euro is ISO-8859-15.
        return locale.ends_with("@euro") ? text_encoding::latin1 : text_encoding::ascii;
    }
    std::string set;
    for (const char c : locale.substr(dot + 1, locale.find('@', dot) - dot - 1)) {
        if (c != '-' && c != '_')
            set += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    if (set == "utf8") return text_encoding::utf8;
    if (set == "iso88591" || set == "iso885915" || set == "latin1" || set == "latin9")
        return text_encoding::latin1;
    return text_encoding::ascii;
}

bool names_french(std::string_view locale) {
    return locale == "fr" || locale.starts_with("fr_") || locale.starts_with("fr.") ||
           locale.starts_with("fr@");
}

text_encoding locale_encoding(const environment_lookup& variable) {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        if (const auto value = variable(name)) return encoding_of(*value);
    }
    return text_encoding::ascii;
}

bool wants_french(const environment_lookup& variable, bool system_is_french) {
    const auto locale = messages_locale(variable);
    if (locale && is_c_locale(*locale)) return false;
    if (const auto languages = variable("LANGUAGE")) {
        std::string_view list = *languages;
        while (!list.empty()) {
            const auto colon = list.find(':');
            const std::string_view entry = list.substr(0, colon);
            if (names_french(entry)) return true;
            if (names_english(entry)) return false;
            list.remove_prefix(colon == std::string_view::npos ? list.size() : colon + 1);
        }
    }
    if (locale) return names_french(*locale);
    return system_is_french;
}

}  // namespace etape3
