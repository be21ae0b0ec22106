#include "corrige_options.hpp"

#include <algorithm>
#include <thread>
#include <tuple>

#include "configuration.hpp"
#include "messages.hpp"
#include "shared_options.hpp"
#include "standard_streams.hpp"

namespace etape3 {

namespace {

constexpr option n_option = modulus_option(1);
constexpr option d_option = exponent_option("d", 'd', translatable("the exponent d"));
constexpr option e_option{.name = "e",
                          .letter = 'e',
                          .kind = value_kind::integer,
                          .metavar = translatable("EXPONENT"),
                          .meaning = translatable("the public exponent e"),
                          .min = exponent_min,
                          .max = exponent_max,
                          .in_settings_file = true};
constexpr option input_option{.name = "input",
                              .letter = 'i',
                              .long_name = "input",
                              .kind = value_kind::text,
                              .metavar = translatable("FILE"),
                              .meaning = translatable("the file of ciphertexts")};
constexpr option csv_option{.name = "csv",
                            .long_name = "csv",
                            .kind = value_kind::text,
                            .metavar = translatable("FILE"),
                            .meaning = translatable("the CSV file")};
constexpr option jobs_option{.name = "jobs",
                             .letter = 'j',
                             .long_name = "jobs",
                             .kind = value_kind::integer,
                             .metavar = translatable("N"),
                             .meaning = translatable("the number of copies checked at once"),
                             .min = 1,
                             .max = 256};
constexpr option run_option{.name = "run", .long_name = "run", .operand_ends_options = true};
constexpr option with_settings_option{.name = "with-settings", .long_name = "with-settings"};
constexpr option strict_option{.name = "strict", .long_name = "strict"};
// Named for what it does: a program then runs with the teacher's powers.
constexpr option no_sandbox_option{.name = "no-sandbox", .long_name = "no-sandbox"};
constexpr option seed_option{
    .name = "seed", .long_name = "seed", .kind = value_kind::text, .metavar = translatable("SEED")};
constexpr option time_option{.name = "time-limit",
                             .long_name = "time-limit",
                             .kind = value_kind::integer,
                             .metavar = translatable("SECONDS"),
                             .meaning = translatable("the time limit"),
                             .min = 1,
                             .max = 3600};
constexpr option memory_option{.name = "memory-limit",
                               .long_name = "memory-limit",
                               .kind = value_kind::integer,
                               .metavar = translatable("MIB"),
                               .meaning = translatable("the memory limit"),
                               .min = 16,
                               .max = 1 << 20};
constexpr option output_option{.name = "output-limit",
                               .long_name = "output-limit",
                               .kind = value_kind::integer,
                               .metavar = translatable("TIMES"),
                               .meaning = translatable("the output limit"),
                               .min = 2,
                               .max = 100000};
// The class's folder holds every key: no settings file is read for it.
constexpr option class_option{.name = "class",
                              .long_name = "class",
                              .kind = value_kind::text,
                              .metavar = translatable("DIR"),
                              .needs_no_settings = true};
// What goes to the school's tools.
constexpr option scale_option{.name = "scale",
                              .long_name = "scale",
                              .kind = value_kind::text,
                              .metavar = translatable("FILE")};
constexpr option grades_option{.name = "grades",
                               .long_name = "grades",
                               .kind = value_kind::text,
                               .metavar = translatable("FILE")};
constexpr option feedback_option{.name = "feedback",
                                 .long_name = "feedback",
                                 .kind = value_kind::text,
                                 .metavar = translatable("DIR")};
constexpr option hide_expected_option{.name = "hide-expected", .long_name = "hide-expected"};
constexpr option junit_option{.name = "junit",
                              .long_name = "junit",
                              .kind = value_kind::text,
                              .metavar = translatable("FILE")};
constexpr option tap_option{.name = "tap", .long_name = "tap"};
constexpr option results_json_option{.name = "results-json",
                                     .long_name = "results-json",
                                     .kind = value_kind::text,
                                     .metavar = translatable("FILE")};
constexpr option results_for_option{.name = "results-for",
                                    .long_name = "results-for",
                                    .kind = value_kind::text,
                                    .metavar = translatable("PLATFORM")};
// Sources compared need no key.
constexpr option similar_option{
    .name = "similar", .long_name = "similar", .needs_no_settings = true};
constexpr option base_option{
    .name = "base", .long_name = "base", .kind = value_kind::text, .metavar = translatable("FILE")};
constexpr option report_option{.name = "report",
                               .long_name = "report",
                               .kind = value_kind::text,
                               .metavar = translatable("FILE")};
constexpr const option* options[] = {&n_option,
                                     &d_option,
                                     &e_option,
                                     &settings_file_option,
                                     &input_option,
                                     &csv_option,
                                     &jobs_option,
                                     &run_option,
                                     &with_settings_option,
                                     &strict_option,
                                     &time_option,
                                     &memory_option,
                                     &output_option,
                                     &class_option,
                                     &no_sandbox_option,
                                     &seed_option,
                                     &scale_option,
                                     &grades_option,
                                     &feedback_option,
                                     &hide_expected_option,
                                     &junit_option,
                                     &tap_option,
                                     &results_json_option,
                                     &results_for_option,
                                     &similar_option,
                                     &base_option,
                                     &report_option};

constexpr std::string_view usage = translatable(
    R"(Usage: corrige [-n MODULUS -d EXPONENT [-e EXPONENT] | -c FILE] [-i FILE]
               [--csv FILE] [-j N] COPY...
       corrige [key options] [-i FILE] [--with-settings] [--strict] [limits]
               [--seed SEED] [--no-sandbox] --run [--] PROGRAM [ARGUMENT...]
       corrige --class DIR [--csv FILE] [-j N] COPY...
       corrige --class DIR [--with-settings] [--strict] [limits] [--seed SEED]
               [--no-sandbox] --run PROGRAMS [ARGUMENT...]
       corrige ... [--scale FILE] [--grades FILE] [--feedback DIR]
               [--hide-expected] [--junit FILE] [--tap]
               [--results-json FILE [--results-for PLATFORM]] ...
       corrige [--class DIR] --similar [--base FILE] [--report FILE]
               [--csv FILE] SOURCE...
       corrige --class DIR --similar [--base FILE] [--report FILE] ...
               --run PROGRAMS
       corrige --help | --version

Checks students' work on the exercise of etape3: the trace and the bytes
that decrypting FILE (Etape4.bin by default) under the key writes, byte for
byte. A COPY is what a student's program wrote to its standard output, saved
in a file (- for standard input). For each copy, corrige says whether it is
correct; if not, where it first differs (its line, its record and step, the
line expected beside the line received, the part that differs) and which
known mistake explains it, with one sentence of why. A last line counts the
copies: "27 correct, 3 wrong out of 30".

With --run, corrige runs PROGRAM itself, in a new folder holding Etape4.bin
and nothing else, with no standard input, and checks what it writes; then
again on inputs of its own under the same key, drawn anew at every run,
which catch what the exercise's file may hide: every byte from 0 to 255,
records holding the bytes 0x1A and 0x0D 0x0A, a last incomplete record, an
empty file, and with --strict records that are negative or not below n. The
program is not trusted: it runs inside a sandbox, bubblewrap (bwrap), with
no network, no view of any file but the system's and its own folder's, no
view of any process but its own, and limits on its time, memory, output
and processes. Where the sandbox cannot start, corrige runs nothing and
says why, unless --no-sandbox is given.

Options:
  -n MODULUS         the modulus n, from 1 to {n_max}
  -d EXPONENT        the private exponent d, from 1 to {d_max}
  -e EXPONENT        the public exponent e, which names the mistake of a
                     program that decrypts with e, and makes the battery's
                     every byte from 0 to 255
  -c, --config FILE  read the settings from FILE instead of etape3.conf
  -i, --input FILE   the file of ciphertexts, Etape4.bin by default
      --csv FILE     also write one row per copy to FILE: copy, verdict, line,
                     record, mistakes, reason (a CSV file that a spreadsheet
                     opens)
  -j, --jobs N       check N copies at once (all the processors by default)
      --run          run PROGRAM with its ARGUMENTs and check its output
      --with-settings  put beside Etape4.bin the etape3.conf handed out with it
      --strict       also run records that are negative or not below n
      --time-limit SECONDS   a run's time, 5 seconds by default
      --memory-limit MIB     a run's memory, 512 MiB by default
      --output-limit TIMES   a run's output, 100 times the expected output
      --seed SEED    draw the battery's inputs from SEED, to run them again as
                     a run before drew them (the CSV file gives its seed)
      --no-sandbox   run the programs even where the sandbox cannot start:
                     with your powers, your files and the network, and with
                     limits alone; every verdict says so
      --class DIR    check a class that cle --class made in DIR: each COPY
                     (07.txt, 07/sortie.txt) or each program of the folder
                     PROGRAMS (07, 07.py, 07.c built with cc) against its own
                     student's key and Etape4.bin; a copy of another
                     student's output is told; in each ARGUMENT, {n}, {d} and
                     {input} are the student's
      --scale FILE   grade each student from the scale in FILE, in
                     the settings format: the points of each input, out of
                     20 by default (see man corrige)
      --grades FILE  also write FILE, one row per student: name, identifier,
                     grade and a line of feedback, for a spreadsheet or
                     Moodle's grade import
      --feedback DIR write in DIR, a new folder, each student's report and
                     grade, as text and as an HTML page
      --hide-expected  leave the expected lines out of every report, so that
                     a student cannot paste them back
      --junit FILE   also write FILE, JUnit XML: a testsuite per student, a
                     testcase per input
      --tap          write the report as TAP version 13 on standard output
      --results-json FILE  write the results of one submission to FILE, as
                     Gradescope reads them, or PrairieLearn with
                     --results-for prairielearn
      --similar      compare the students' sources (C and Python, files or
                     folders) with each other, however renamed, reformatted
                     or reordered, and list the pairs alike, most alike
                     first, with their lines side by side; with --class
                     --run, beside the students' verdicts; without --run,
                     --csv writes one row per pair: first, second,
                     similarity, flagged
      --base FILE    leave out of --similar what FILE, the skeleton given to
                     the class, holds
      --report FILE  also write FILE, an HTML page of the pairs alike, their
                     lines side by side
  -h, --help         show this help and exit
      --version      show the version and exit
  --                 end of the options

Settings file: etape3.conf in the current directory, read when it exists,
as etape3 reads it: n and d, and e when it is there.

The mistakes, by the names that the CSV file gives them: bom, utf-16,
square-first, values-before-step, result-starts-at-base, left-to-right,
loop-ends-early, loop-runs-past-end, no-reduction, int32-products,
no-64-bit-wrap, base-reduced-first, line-format, byte-before-trace,
no-trace, crlf, newline-after-byte, byte-as-number, byte-as-utf8,
big-endian, short-records, text-mode-input, last-record-twice, wrong-key,
extra-output, waits-for-input, too-slow, does-not-compile, truncated,
unknown.

Exit status:
  0  every copy, or every run, is correct, and no two sources are alike
  1  a copy or a run is wrong, or could not be read or run, or two sources
     are alike
  2  bad usage or settings, or no sandbox to run programs in: nothing was
     checked
)");

std::string help() {
    return with_limits(tr(usage));
}

failure usage_failure(std::string_view text) {
    return failure{exit_usage, std::string(text)};
}

}  // namespace

const program_spec corrige_program{
    .name = "corrige", .usage = help, .options = options, .operands_max = SIZE_MAX};

outcome<corrige_settings> corrige_settings_of(const values& all) {
    const bool run = all.flag(run_option);
    const bool similar = all.flag(similar_option);
    for (const option* o : {&base_option, &report_option}) {
        if (all.flag(*o) && !similar) {
            return usage_failure(fill(tr("--{0} goes with --similar, which compares sources"),
                                      {std::string(o->long_name)}));
        }
    }
    if (similar && run && !all.flag(class_option)) {
        return usage_failure(
            tr("--similar with --run compares the programs of a class: give "
               "--class too, or leave out --run to compare the sources given"));
    }
    if (similar && all.operands().empty())
        return usage_failure(tr("--similar needs the sources to compare, or their folder"));
    if (all.operands().empty()) {
        return usage_failure(run ? tr("--run needs the program to run: corrige --run ./decrypter")
                                 : tr("no copy to check: give the files of the students' "
                                      "outputs, or --run and a program"));
    }
    if (!run) {
        for (const option* o : {&with_settings_option, &strict_option, &time_option, &memory_option,
                                &output_option, &no_sandbox_option, &seed_option}) {
            if (all.flag(*o)) {
                return usage_failure(fill(tr("--{0} goes with --run, which runs a program"),
                                          {std::string(o->long_name)}));
            }
        }
    }
    const auto group = all.text(class_option);
    if (group) {
        for (const option* o :
             {&n_option, &d_option, &e_option, &settings_file_option, &input_option}) {
            if (all.flag(*o)) {
                return usage_failure(fill(tr("--class reads each student's key and Etape4.bin "
                                             "from the class's folder: leave out {0}"),
                                          {o->letter != 0 ? std::string("-") + o->letter
                                                          : "--" + std::string(o->long_name)}));
            }
        }
    }
    // A class's key is each student's, and sources compared need none:
    // this one stands for none of them.
    const bool keyless = group || (similar && !run);
    const auto n = keyless ? std::optional<std::int64_t>(256) : all.integer(n_option);
    const auto d = keyless ? std::optional<std::int64_t>(1) : all.integer(d_option);
    corrige_settings settings{.k = *key::from(*n, *d),
                              .e = all.integer(e_option),
                              .input = "Etape4.bin",
                              .copies = {},
                              .csv = std::nullopt,
                              .jobs = 1,
                              .program = {},
                              .with_settings = false,
                              .settings_file = std::nullopt,
                              .built_program = std::nullopt,
                              .strict = false,
                              .limits = {},
                              .group = group,
                              .sandbox = true,
                              .seed = all.text(seed_option),
                              .scale = {},
                              .scaled = false,
                              .grades = std::nullopt,
                              .feedback = std::nullopt,
                              .junit = std::nullopt,
                              .results_json = std::nullopt,
                              .results_for = results_platform::gradescope,
                              .tap = false,
                              .hide_expected = false,
                              .similar = false,
                              .similar_base = std::nullopt,
                              .similar_report = std::nullopt};
    if (const auto input = all.text(input_option)) settings.input = *input;
    if (is_standard_stream(settings.input)) {
        return usage_failure(
            tr("the file of ciphertexts is read again for every copy: name a file with -i"));
    }
    if (const auto csv = all.text(csv_option)) {
        if (is_standard_stream(*csv))
            return usage_failure(tr("--csv writes a file: name one, such as --csv notes.csv"));
        settings.csv = *csv;
    }
    // Each file for the school's tools is a file of its own, never
    // standard output, which has the report (or TAP).
    for (const auto& [o, example, into] :
         {std::tuple{&grades_option, "notes.csv", &settings.grades},
          std::tuple{&feedback_option, "retours", &settings.feedback},
          std::tuple{&junit_option, "junit.xml", &settings.junit},
          std::tuple{&results_json_option, "results.json", &settings.results_json}}) {
        const auto path = all.text(*o);
        if (!path) continue;
        if (is_standard_stream(*path) || path->empty()) {
            return usage_failure(fill(tr("--{0} writes a file of its own: name one, such as "
                                         "--{0} {1}"),
                                      {std::string(o->long_name), example}));
        }
        *into = *path;
    }
    if (settings.results_json && group) {
        return usage_failure(
            tr("--results-json writes the results of one submission, as "
               "Gradescope and PrairieLearn grade one student at a time: leave "
               "out --class, or give --grades or --junit for a class"));
    }
    if (const auto platform = all.text(results_for_option)) {
        if (!settings.results_json)
            return usage_failure(
                tr("--results-for goes with --results-json, whose form it chooses"));
        if (*platform == "gradescope") {
            settings.results_for = results_platform::gradescope;
        } else if (*platform == "prairielearn") {
            settings.results_for = results_platform::prairielearn;
        } else {
            return usage_failure(fill(tr("--results-for {0}: the platforms are gradescope and "
                                         "prairielearn"),
                                      {quoted(*platform)}));
        }
    }
    if (const auto scale = all.text(scale_option)) {
        if (is_standard_stream(*scale))
            return usage_failure(tr("--scale reads a file: name one, such as --scale bareme.conf"));
        auto read = read_scale(*scale);
        if (!read.ok()) return read.error();
        settings.scale = std::move(read.value());
        settings.scaled = true;
    }
    if (all.flag(scale_option) && !settings.grades && !settings.feedback && !settings.junit &&
        !settings.results_json) {
        return usage_failure(
            tr("--scale grades each student for --grades, --feedback, --junit or "
               "--results-json: give one of them"));
    }
    settings.similar = similar;
    settings.similar_base = all.text(base_option);
    settings.similar_report = all.text(report_option);
    if (similar && !run) {
        for (const std::string& source : all.operands()) {
            if (is_standard_stream(source))
                return usage_failure(tr("--similar compares files: name each source"));
        }
    }
    settings.tap = all.flag(tap_option);
    settings.hide_expected = all.flag(hide_expected_option);
    if (run) {
        settings.program = all.operands();
    } else {
        settings.copies = all.operands();
        if (std::count_if(settings.copies.begin(), settings.copies.end(),
                          [](const std::string& c) { return is_standard_stream(c); }) > 1) {
            return usage_failure(tr("standard input (-) can be only one of the copies"));
        }
    }
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    settings.jobs = static_cast<unsigned>(all.integer(jobs_option).value_or(processors));
    settings.with_settings = all.flag(with_settings_option);
    if (!group) {
        settings.settings_file =
            all.text(settings_file_option).value_or(std::string(default_settings_file));
    }
    settings.strict = all.flag(strict_option);
    settings.sandbox = !all.flag(no_sandbox_option);
    if (const auto s = all.integer(time_option))
        settings.limits.seconds = static_cast<unsigned>(*s);
    if (const auto m = all.integer(memory_option))
        settings.limits.memory_mib = static_cast<std::uint64_t>(*m);
    if (const auto t = all.integer(output_option))
        settings.limits.output_times = static_cast<std::uint64_t>(*t);
    return settings;
}

}  // namespace etape3
