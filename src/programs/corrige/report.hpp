// What corrige says of a copy, in the user's language: the verdict, the
// first difference, the mistakes with their sentence of why; and the same
// as a row of a CSV file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "copy_check.hpp"
#include "copy_encoding.hpp"
#include "mistakes.hpp"

namespace etape3 {

// The language of a student's program, whose own words tell the mend.
enum class program_language : unsigned char { c, python };

// One copy's verdict, as corrige writes it and as its CSV row holds it.
struct copy_report {
    std::string name;   // as given, for the CSV file
    std::string shown;  // as the report shows it
    enum class verdict { correct, wrong, unreadable } is = verdict::correct;
    std::string text;  // the lines written for it, each ending in a line feed
    std::uint64_t line = 0, record = 0;
    // Of an output that differs: the whole records right before it does,
    // and the input's whole records, which a grade forgiving an output that
    // stops early counts; and whether nothing was written at all.
    std::uint64_t records_right = 0, input_records = 0;
    bool output_empty = false;
    std::vector<mistake> mistakes;
    std::string student;      // in a class: whose copy or program it is
    std::string copied_from;  // in a class: the student whose output it is
    std::string sandbox;      // of a run: "bubblewrap", or "none" without one
    std::string seed;         // of a run: what its battery was drawn from
    // Of a run that could not end well, why, by a stable name: time-limit,
    // memory-limit, output-limit, crashed, exit-status, not-executable.
    std::string reason;
    // Of a run, the input it ran on by a stable name (exercise, every-byte,
    // text-mode, incomplete-record, empty-file, strict), and its name as shown.
    std::string input, input_shown;
    // The language whose words tell the mend.
    program_language language = program_language::c;
};

// A program's language by its command: Python for python3 SCRIPT or a
// SCRIPT.py; C for the rest, the language of the course.
program_language language_of(const std::vector<std::string>& command);

// The sentence that tells a student what the mistake is and how to mend
// it, in the words of the program's language.
std::string_view why(mistake m, program_language language = program_language::c);

// The same for the mistake of a report, in its language: an output that
// is empty is said as it is, not as one cut short.
std::string_view why_of(const copy_report& r, mistake m);

// The line of a report that names a mistake and says why: "  crlf: ...".
std::string mistake_line(mistake m, program_language language = program_language::c);

// What a report speaks of: a copy handed in, or a program that corrige
// ran. French agrees the verdict with it (la copie est fausse, le programme
// est faux).
enum class report_subject : unsigned char { copy, program };

// The report of a copy held against the expected output, diagnosed when
// it differs; a copy saved after a byte-order mark or in UTF-16 is wrong
// for that, and checked after it. With `hide_expected`, the expected line
// is left out, so that a student who reads it cannot paste it back.
copy_report report_of(std::string name, std::string shown, const copy_check& checked,
                      const diagnosis* found, copy_encoding encoding = copy_encoding::plain,
                      program_language language = program_language::c,
                      report_subject subject = report_subject::copy, bool hide_expected = false);

// The report of a copy that could not be read, with the message that says why.
copy_report unreadable(std::string name, std::string shown, const std::string& message);

// "27 correct, 3 wrong out of 30", of copies or of runs.
std::string summary(std::size_t correct, std::size_t wrong, std::size_t all,
                    report_subject subject = report_subject::copy);

// "20 correct, 4 wrong out of 24 students", for a class whose programs ran.
std::string students_summary(std::size_t correct, std::size_t wrong, std::size_t all);

// The CSV file of the reports, one row each after a heading, as RFC 4180
// has it; in a class, the student first; of runs, their sandbox and seed;
// then why a run could not end well; in a class, the student whose output
// a copied one is, and a row for each student of `missing`, who handed in
// nothing (the reason no-copy).
std::string csv_of(const std::vector<copy_report>& reports, bool of_class,
                   const std::vector<std::string>& missing = {});

}  // namespace etape3
