// corrige's options, its --help, and the settings it runs with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "decrypt.hpp"
#include "grading.hpp"
#include "option.hpp"
#include "result.hpp"

namespace etape3 {

extern const program_spec corrige_program;

// The form of --results-json, as each platform documents it.
enum class results_platform : unsigned char { gradescope, prairielearn };

// How long, how large and how much a student's program may run, write and take.
struct run_limits {
    unsigned seconds = 5;
    std::uint64_t memory_mib = 512;
    std::uint64_t output_times = 100;  // times the expected output, at least a MiB
};

struct corrige_settings {
    key k;
    std::optional<std::int64_t> e;  // the public exponent, when it is given
    std::string input = "Etape4.bin";
    std::vector<std::string> copies;  // copies to check, "-" standard input
    std::optional<std::string> csv;
    unsigned jobs = 1;
    // --run: the program and its arguments, run on the exercise and on a
    // battery of inputs of corrige's own.
    std::vector<std::string> program;
    bool with_settings = false;  // an etape3.conf beside Etape4.bin
    // The settings file handed out with the exercise, which --with-settings
    // puts beside Etape4.bin as it is when it holds the key: the one corrige
    // read, or in a class the student's.
    std::optional<std::string> settings_file;
    // A program built from a student's source: its bytes, run in its
    // folder in place of the first word of `program`, which names the source.
    std::optional<std::string> built_program;
    bool strict = false;  // records that are negative or not below n too
    run_limits limits;
    // --class: the folder of a class that cle made, whose students' keys and
    // exercises replace the key and the input; `program`, with --run, is
    // then a folder of programs, one a student.
    std::optional<std::string> group;
    bool sandbox = true;  // false: --no-sandbox
    // The draw of the battery's inputs, new at every run when not given.
    std::optional<std::string> seed;
    // What goes to the school's tools: the scale that grades each student,
    // the grades file, a feedback file for each student, JUnit XML, TAP on
    // standard output, the results of one submission as a JSON file.
    grading_scale scale;
    bool scaled = false;  // the scale is the teacher's, from --scale
    std::optional<std::string> grades, feedback, junit, results_json;
    results_platform results_for = results_platform::gradescope;
    bool tap = false;
    bool hide_expected = false;  // no expected line in any report
    // --similar: the sources compared with each other, less the skeleton
    // given to all, and the pairs alike shown side by side in a page.
    bool similar = false;
    std::optional<std::string> similar_base, similar_report;
};

outcome<corrige_settings> corrige_settings_of(const values& all);

}  // namespace etape3
