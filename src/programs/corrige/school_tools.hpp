// What corrige gives the school's tools: a grades file for the class's
// spreadsheet and for Moodle, a feedback file for each student, JUnit XML
// (GitLab, CodeGrade), TAP on standard output (prove), and the results of
// one submission in the JSON that Gradescope or PrairieLearn reads.
#pragma once

#include <string>
#include <vector>

#include "corrige_options.hpp"
#include "grading.hpp"
#include "report.hpp"
#include "result.hpp"

namespace etape3 {

// A student as the school's tools see them: their name, what the platform
// knows them by, their runs (or copy), none when they handed in nothing.
struct graded_student {
    std::string name;
    std::string identifier;
    std::vector<const copy_report*> runs;
    bool programs = false;  // runs of a program, not copies
    student_grade grade;
    std::string feedback;    // one line a student can act on
    std::string report;      // their part of corrige's report, as it prints it
    std::string similar_to;  // with --similar, the students whose source is alike
};

// The sentence that sums up a student's runs for them, in one line.
std::string feedback_line(const std::vector<const copy_report*>& runs, bool programs);

// The report as standard output shows it: its lines, or with --tap a test
// line and its lines as comments; other lines, as comments with --tap.
std::string shown_report(const corrige_settings& settings, const copy_report& r);
std::string shown_lines(const corrige_settings& settings, const std::string& lines);

// TAP's first line, and its plan once the tests are counted.
std::string tap_start();
std::string tap_plan(std::size_t tests);

// The grades file: one row a student after a heading, in the convention
// of a French spreadsheet (a byte-order mark, semicolons, a decimal comma)
// when `french`, else RFC 4180 with a decimal point; with `similar`, a
// last column naming the students whose source is alike.
std::string grades_file(const std::vector<graded_student>& students, const grading_scale& scale,
                        bool french, bool similar = false);

// The feedback of one student, as text and as a small HTML page.
std::string feedback_text(const graded_student& s, const grading_scale& scale, bool graded);
std::string feedback_page(const graded_student& s, const grading_scale& scale, bool graded);

// JUnit XML: a testsuite a student, a testcase a run.
std::string junit_file(const std::vector<graded_student>& students, const grading_scale& scale,
                       bool graded);

// The results of one submission, in the form the platform documents.
std::string results_file(const graded_student& s, const grading_scale& scale,
                         results_platform platform);

// The files that the settings ask for, each whole or not at all.
result write_school_files(const corrige_settings& settings,
                          const std::vector<graded_student>& students);

}  // namespace etape3
