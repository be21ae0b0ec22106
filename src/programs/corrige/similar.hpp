// corrige --similar: the students' sources compared with each other, so
// that a copy is found however it was disguised, with the lines matched;
// in a class, each pair named by its students, beside their verdicts.
#pragma once

#include <string>
#include <vector>

#include "class_check.hpp"
#include "corrige_options.hpp"
#include "report.hpp"
#include "result.hpp"
#include "similarity.hpp"

namespace etape3 {

// A pair is similar from this on.
inline constexpr double similar_from = 0.55;

struct compared_source {
    std::string path;
    std::string shown;    // as the report names it: the student and the file
    std::string student;  // in a class
    source_language language = source_language::c;
    std::vector<std::string> lines;  // its text, for the lines matched
};

struct similarity_found {
    std::vector<compared_source> sources;
    std::vector<source_pair> pairs;  // most similar first
    std::string text;                // the report's lines
    std::size_t flagged = 0;         // the first pairs, similar from similar_from on
};

// The sources that the paths give (files, or the sources in a folder),
// compared; in a class, each matched to its student, and said beside the
// verdict of their runs when there are reports.
outcome<similarity_found> find_similar(const corrige_settings& settings,
                                       const std::vector<std::string>& paths,
                                       const std::vector<class_student>& students,
                                       const std::vector<copy_report>& reports);

// The CSV file of every pair: first,second,similarity,flagged.
std::string similarity_csv(const similarity_found& found);

// The HTML page of the similar pairs, their lines matched side by side.
std::string similarity_page(const similarity_found& found);

}  // namespace etape3
