// The translation of what people read into the user's language.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "text.hpp"

namespace etape3 {

// One entry of a catalogue: an English text and its translation; for a
// text with a count, the English singular, and the translation's singular
// and plural forms.
struct translation {
    std::string_view english;
    std::string_view translated;
    std::string_view translated_plural = {};
};

// The form that a count takes in a language: 0 for the singular, 1 for the
// plural.
using plural_rule = int (*)(std::uint64_t count);

// Makes tr() look texts up in `catalogue`, sorted by the English text, with
// its language's plural rule; an empty one gives English. The program
// chooses it once, at start.
void use_catalogue(std::span<const translation> catalogue, plural_rule rule = nullptr);

// The English text in the user's language: its translation in the
// catalogue in use, or the text itself.
std::string_view tr(std::string_view english);

// The text for a count in the user's language: the singular or plural
// form, as its language chooses for `count` (English: the singular for 1).
std::string_view tr_plural(std::string_view singular, std::string_view plural, std::uint64_t count);

// The English text in the user's language, where its translation depends
// on what it speaks of, which English does not show: "{0}: wrong" of a copy
// is feminine in French, of a program masculine. `context` tells them
// apart, as a catalogue's msgctxt.
std::string_view tr_in(std::string_view context, std::string_view english);

// The same for a text whose translation depends on what it counts, which
// English does not show: "{0} wrong" of copies is feminine in French, of
// students masculine. `context` tells them apart, as a catalogue's msgctxt.
std::string_view tr_plural_in(std::string_view context, std::string_view singular,
                              std::string_view plural, std::uint64_t count);

// Marks a text kept in a table for the catalogue's extraction; tr()
// translates it where it is shown.
constexpr std::string_view translatable(std::string_view english) {
    return english;
}

}  // namespace etape3
