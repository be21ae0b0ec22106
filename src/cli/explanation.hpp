// The words of etape3 --explain, in the user's language.
#pragma once

#include "explain.hpp"

namespace etape3 {

explain_words explanation_words();

}  // namespace etape3
