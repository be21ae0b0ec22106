#include "messages.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "characters.hpp"
#include "limits.hpp"
#include "platform.hpp"
#include "unicode.hpp"

namespace etape3 {

namespace {

// The next character of text when it shows as itself: its length in bytes.
std::optional<std::size_t> printable(std::string_view text) {
    const auto c = static_cast<unsigned char>(text.front());
    if (c < 0x80) {
        if (c >= 0x20 && c < 0x7F && c != '\\') return 1;
        return std::nullopt;
    }
    const auto decoded = decode_utf8(text);
    if (!decoded || !is_visible(decoded->value)) return std::nullopt;
    return decoded->size;
}

bool is_plain_in_a_name(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    constexpr std::string_view punctuation = "._-/+,:@%~=";
#ifdef _WIN32
    if (c == '\\') return true;  // the separator of Windows paths
#endif
    return punctuation.find(c) != std::string_view::npos;
}

}  // namespace

std::string quoted(std::string_view text, std::size_t shown_max) {
    std::string out = "'";
    std::size_t shown = 0;
    for (; !text.empty() && shown < shown_max; ++shown) {
        if (const auto size = printable(text)) {
            out.append(text.substr(0, *size));
            text.remove_prefix(*size);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[0]));
            out += escaped;
            text.remove_prefix(1);
        }
    }
    if (!text.empty()) out += "...";
    return out + "'";
}

std::string shown_name(std::string_view name) {
    bool plain = !name.empty();
    for (std::string_view rest = name; plain && !rest.empty();) {
        if (static_cast<unsigned char>(rest.front()) < 0x80) {
            plain = is_plain_in_a_name(rest.front());
            rest.remove_prefix(1);
        } else if (const auto size = printable(rest)) {
            rest.remove_prefix(*size);
        } else {
            plain = false;
        }
    }
    return plain ? std::string(name) : quoted(name, std::string_view::npos);
}

std::string shown_input(std::string_view name) {
    return name == "-" ? std::string(tr("standard input")) : shown_name(name);
}

std::string with_limits(std::string_view pattern) {
    static constexpr std::string_view names[] = {"{n_max}",    "{n_min_bytes}", "{d_max}",
                                                 "{bits_min}", "{bits_max}",    "{bits_default}"};
    const std::string numbers[] = {
        std::to_string(modulus_max),     std::to_string(modulus_min_for_bytes),
        std::to_string(exponent_max),    std::to_string(random_bits_min),
        std::to_string(random_bits_max), std::to_string(random_bits_default)};
    std::string out(pattern);
    for (std::size_t i = 0; i < std::size(names); ++i) {
        for (std::size_t at; (at = out.find(names[i])) != std::string::npos;)
            out.replace(at, names[i].size(), numbers[i]);
    }
    return out;
}

failure system_failure(std::string_view shown, int error, int status) {
    return {status, fill(tr("{0}: {1}"), {shown, platform::error_text(error)})};
}

failure folder_refuses_new_files(std::string_view path, std::string_view target, int error) {
#ifdef _WIN32
    const auto separator = target.find_last_of("/\\:");
#else
    const auto separator = target.rfind('/');
#endif
    const std::string_view folder = separator == std::string_view::npos
                                        ? "."
                                        : target.substr(0, separator == 0 ? 1 : separator);
    return {exit_failure,
            fill(tr("{0}: cannot be replaced, since its folder {1} allows no new file: {2}"),
                 {shown_name(path), shown_name(folder), platform::error_text(error)})};
}

}  // namespace etape3
