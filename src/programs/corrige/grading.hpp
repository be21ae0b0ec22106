// A grade out of 20, as a French teacher gives it: points for each input
// a program runs on, the exercise's file weighing most, and what a
// student loses for a mistake when the teacher prices it; read from a
// scale (barème) in the settings format.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mistakes.hpp"
#include "report.hpp"
#include "result.hpp"

namespace etape3 {

// Points in hundredths, so that 2,5 points is 250 and no sum is inexact.
using points = std::int64_t;

struct grading_scale {
    points out_of = 2000;
    points rounding = 50;  // grades are multiples of it, to the nearest
    // The points of each input, by its stable name: the exercise's file,
    // then corrige's own inputs. A copy is the exercise's file alone.
    std::vector<std::pair<std::string, points>> inputs = {
        {"exercise", 1000},         {"every-byte", 400}, {"text-mode", 200},
        {"incomplete-record", 200}, {"empty-file", 200}, {"strict", 200}};
    // What a student loses for a mistake, once, when the teacher prices it:
    // an input wrong for priced mistakes alone then earns its points.
    std::vector<std::pair<mistake, points>> lost;
    points no_program = 0;        // nothing handed in, or nothing that runs
    points does_not_compile = 0;  // a source the compiler refused
};

// The scale in a file, in the settings format; a usage error names the
// file and its line.
outcome<grading_scale> read_scale(const std::string& path);

// A student's grade, and what each of their runs earned out of what it
// could, both scaled to the scale's out_of.
struct student_grade {
    std::optional<points> grade;                  // none when nothing could be checked
    std::vector<std::pair<points, points>> runs;  // earned, and the most
};

// The grade of a student's runs, or of their copy: none when they handed
// in nothing (no reports), the scale's rule when what they handed in did
// not compile or cannot run.
student_grade grade_of(const grading_scale& scale, const std::vector<const copy_report*>& runs);

// Points as a grade is written: "13,5" with a decimal comma, "13.5" with
// a point; no decimals when it has none.
std::string points_text(points p, char decimal_mark);

}  // namespace etape3
