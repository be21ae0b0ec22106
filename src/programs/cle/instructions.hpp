// The file that cle --class puts in each student's folder: what the two
// files are, what the program must write, and one record worked out under
// the exercise's own key, never the student's.
#pragma once

#include <string>
#include <string_view>

namespace etape3 {

// Its name, in the user's language: README.txt, LISEZMOI.txt.
std::string_view instructions_name();

// Its text, in the user's language.
std::string instructions_text();

}  // namespace etape3
