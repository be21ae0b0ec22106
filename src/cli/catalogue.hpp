// The catalogues compiled into the programs, made from po/*.po by
// scripts/catalogue.py, so that no .mo file, libintl or generated locale is
// needed on any system.
#pragma once

#include <span>

#include "translation.hpp"

namespace etape3 {

// The French messages, sorted by their English text; with its letters
// folded to ASCII when the terminal does not take UTF-8.
std::span<const translation> french_catalogue(bool utf8);

}  // namespace etape3
