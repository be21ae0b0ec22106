// The catalogues compiled into the programs, made from po/*.po by
// scripts/catalogue.py, so that no .mo file, libintl or generated locale is
// needed on any system.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "translation.hpp"

namespace etape3 {

// The French messages, sorted by their English text; with their letters
// folded to ASCII when the terminal does not take UTF-8: French without
// accents ("cle", "echoue") rather than broken bytes.
std::span<const translation> french_catalogue(bool utf8);

// A letter folded to ASCII takes at most this many times its UTF-8 bytes
// ("λ" becomes "lambda").
inline constexpr std::size_t folding_growth_max = 3;

// French text with each letter folded to ASCII, and "?" for a letter that
// has no folding.
std::string folded_to_ascii(std::string_view text);

// catalogue with every translation folded, into `folded` and `text`, which
// have room for them all: made once, at start, with no memory to ask for.
void fold_catalogue(std::span<const translation> catalogue, std::span<translation> folded,
                    std::span<char> text);

}  // namespace etape3
