// How outside text appears in a message: always one line of printable
// characters, so that a file name or a setting cannot forge lines or send
// escape sequences to the terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace etape3 {

// Text between single quotes. Printable characters, letters in any script
// included, stay as they are; control characters, invisible formatting
// characters, backslashes and bytes that are not UTF-8 are escaped as \xNN.
// Text longer than shown_max characters is cut, with "...".
std::string quoted(std::string_view text, std::size_t shown_max = 40);

// A file name as messages show it: as it is when it is made of letters,
// digits and the usual punctuation of paths; else quoted, in full.
std::string shown_name(std::string_view name);

}  // namespace etape3
