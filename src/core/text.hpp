// The text that people read: sentences with their values in placeholders,
// so that a message is one sentence, which a translator may reorder, and
// never a sum of fragments; and its translation into the user's language.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace etape3 {

// One entry of a catalogue: an English text and its translation.
struct translation {
    std::string_view english;
    std::string_view translated;
};

// Makes tr() look texts up in `catalogue`, sorted by the English text; an
// empty one gives English. The program chooses it once, at start.
void use_catalogue(std::span<const translation> catalogue);

// The English text in the user's language: its translation in the
// catalogue in use, or the text itself.
std::string_view tr(std::string_view english);

// Marks a text kept in a table for the catalogue's extraction; tr()
// translates it where it is shown.
constexpr std::string_view translatable(std::string_view english) {
    return english;
}

// The pattern with {0}, {1}, ... replaced by the values, in any order.
inline std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string out;
    for (std::size_t at = 0; at < pattern.size();) {
        const std::size_t open = pattern.find('{', at);
        out.append(pattern.substr(at, open - at));
        if (open == std::string_view::npos) break;
        const std::size_t close = pattern.find('}', open);
        const std::string_view index = pattern.substr(open + 1, close - open - 1);
        if (close != std::string_view::npos && index.size() == 1 && index[0] >= '0' &&
            static_cast<std::size_t>(index[0] - '0') < values.size()) {
            out.append(values.begin()[index[0] - '0']);
            at = close + 1;
        } else {
            out += '{';
            at = open + 1;
        }
    }
    return out;
}

}  // namespace etape3
