// Text inside HTML or XML: its markup characters as entities, so that it
// shows as the text it is, in an element or a double-quoted attribute.
#pragma once

#include <string>
#include <string_view>

namespace etape3 {

inline std::string markup_escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace etape3
