// Which characters show as themselves on a terminal.
#pragma once

namespace etape3 {

// A character above ASCII that shows as itself: a letter, mark, number,
// punctuation or symbol of some script. Spaces other than U+0020, controls,
// invisible formatting (bidirectional controls, zero-width characters, the
// byte-order mark, variation selectors), separators, private-use and
// unassigned code points would make a wrong text look right.
bool is_visible(char32_t c);

}  // namespace etape3
