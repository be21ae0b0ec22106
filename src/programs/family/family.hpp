// The programs of the family, each by its table of options: what tells a
// user which program takes an option that the one they ran does not.
#pragma once

#include "option.hpp"

namespace etape3 {

// In the order of the list of programs in CMakeLists.txt.
program_family family_programs();

}  // namespace etape3
