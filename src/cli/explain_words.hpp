// The words of etape3 --explain, in the user's language.
#pragma once

#include "explain.hpp"
#include "locale.hpp"
#include "worksheet.hpp"

namespace etape3 {

explain_words explanation_words();

// The words of etape3 --worksheet, in the user's language, for a page in
// `encoding`.
worksheet_words worksheet_words_of_language(text_encoding encoding);

}  // namespace etape3
