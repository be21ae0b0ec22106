// The translation of what people read into the user's language.
#pragma once

#include <span>
#include <string_view>

#include "text.hpp"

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

}  // namespace etape3
