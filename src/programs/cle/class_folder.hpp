// cle --class: a folder of exercises, one a student, each with the text
// encrypted under the student's own key and the settings file that
// decrypts it, and beside them the teacher's answers.
#pragma once

#include "cle_options.hpp"
#include "result.hpp"

namespace etape3 {

result make_class_folder(const cle_settings& settings);

}  // namespace etape3
