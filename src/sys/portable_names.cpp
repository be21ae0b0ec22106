#include "portable_names.hpp"

#include <string>

#include "unicode.hpp"

namespace etape3::platform {

namespace {

// Windows compares names without case, in ASCII at least: CON is con.
std::string ascii_lower(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

bool is_windows_device(std::string_view name) {
    const std::string base = ascii_lower(name.substr(0, name.find('.')));
    for (const char* device : {"con", "prn", "aux", "nul"})
        if (base == device) return true;
    return base.size() == 4 && (base.starts_with("com") || base.starts_with("lpt")) &&
           base[3] >= '1' && base[3] <= '9';
}

}  // namespace

std::optional<name_problem> portable_name_problem(std::string_view name) {
    if (name.empty()) return name_problem::empty;
    if (name.size() > portable_name_max) return name_problem::too_long;
    if (!utf8_to_utf16(name)) return name_problem::not_utf8;
    for (const char character : name) {
        const auto c = static_cast<unsigned char>(character);
        if (c < 0x20 || c == 0x7F ||
            std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos)
            return name_problem::forbidden_character;
    }
    if (name.front() == '.') return name_problem::starts_with_dot;
    if (name.front() == '-') return name_problem::starts_with_dash;
    if (name.back() == '.' || name.back() == ' ') return name_problem::ends_with_dot_or_space;
    if (is_windows_device(name)) return name_problem::windows_device;
    return std::nullopt;
}

}  // namespace etape3::platform
