// corrige --class: a class that cle --class made, each copy or program
// matched to its student by its name and checked against that student's
// own key and Etape4.bin; a copy of another student's output is told.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "corrige_options.hpp"
#include "decrypt.hpp"
#include "output.hpp"
#include "report.hpp"
#include "result.hpp"

namespace etape3 {

struct class_student {
    std::string name;  // of the student's folder
    key k;
    std::int64_t e;
    std::string input;       // the student's Etape4.bin
    std::string identifier;  // what the school's platform knows them by, or nothing
};

// A file's name less its folders and extension: 07 of copies/07.txt, and
// .txt whole, a hidden name without an extension.
std::string file_stem(const std::string& path);

// The student whose copy, program or source this is: the one its name is,
// whole (M.Curie) or less its extension (07.txt, 07.py, M.Curie.txt), or
// else the one its folder is (07/sortie.txt); none, when no name is theirs.
const class_student* student_of(const std::vector<class_student>& students,
                                const std::string& path);

// The students of the class in folder, from its reponses.csv.
outcome<std::vector<class_student>> read_class(const std::string& folder);

// The reports of the copies, or of the programs in the folder that --run
// names, each of a student; then, when some student has none, a line that
// names them.
std::vector<copy_report> check_class(const corrige_settings& settings,
                                     const std::vector<class_student>& students,
                                     output_buffer& out);

// The line of a student's verdict over all the runs of their program:
// "07: correct, 5 of 5 inputs", "07: wrong: crlf".
std::string verdict_line(const std::string& student, const std::vector<copy_report>& runs);

}  // namespace etape3
