// JSON text, for the page's scripts and for graders' results files: an
// object built member by member.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "unicode.hpp"

namespace etape3 {

// A JSON string: the text's UTF-8 as it is, with the characters that JSON
// escapes escaped, and each byte that is not UTF-8 as U+FFFD, since a
// program's output may hold any.
inline std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (const char c : with_invalid_utf8_replaced(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20) {
            constexpr char digits[] = "0123456789abcdef";
            out += "\\u00";
            out += digits[byte >> 4];
            out += digits[byte & 15];
        } else {
            out += c;
        }
    }
    return out + '"';
}

class json_object {
  public:
    json_object& text(std::string_view name, std::string_view value) {
        return raw(name, json_string(value));
    }
    json_object& number(std::string_view name, std::int64_t value) {
        // Beyond 2^53 a JavaScript number is not exact: those go as text.
        constexpr std::int64_t exact = std::int64_t{1} << 53;
        if (value > exact || value < -exact) return text(name, std::to_string(value));
        return raw(name, std::to_string(value));
    }
    json_object& texts(std::string_view name, const std::vector<std::string>& values) {
        std::string list = "[";
        for (std::size_t i = 0; i < values.size(); ++i)
            list += (i ? "," : "") + json_string(values[i]);
        return raw(name, list + "]");
    }
    // value is JSON already.
    json_object& raw(std::string_view name, std::string_view value) {
        members_ += members_.empty() ? "{" : ",";
        members_ += json_string(name);
        members_ += ':';
        members_ += value;
        return *this;
    }
    std::string str() const { return members_.empty() ? "{}" : members_ + "}"; }

  private:
    std::string members_;
};

}  // namespace etape3
