// The catalogues compiled into the programs, made from po/*.po by
// scripts/catalogue.py, so that no .mo file, libintl or generated locale is
// needed on any system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "locale.hpp"
#include "translation.hpp"

namespace etape3 {

// The French messages, sorted by their English text, in the character set
// of the terminal: UTF-8; Latin-1, with what it lacks folded ("oe" for
// "œ"); or ASCII, French without accents ("cle", "echoue") rather than
// broken bytes.
std::span<const translation> french_catalogue(text_encoding encoding);

// French plurals: the singular for 0 and 1.
int french_plural(std::uint64_t count);

// A letter folded to ASCII takes at most this many times its UTF-8 bytes
// ("λ" becomes "lambda").
inline constexpr std::size_t folding_growth_max = 3;

// French text in Latin-1 or ASCII, each letter that the set lacks folded,
// and "?" for a letter that has no folding.
std::string folded(std::string_view text, text_encoding encoding);

// catalogue with every translation folded, into `folded` and `text`, which
// have room for them all: made once, at start, with no memory to ask for.
void fold_catalogue(std::span<const translation> catalogue, text_encoding encoding,
                    std::span<translation> folded, std::span<char> text);

}  // namespace etape3
