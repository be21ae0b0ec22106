// corrige: checks students' copies of the exercise's output, or runs their
// programs, and names the mistake that explains a wrong one.
#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "checking.hpp"
#include "child_process.hpp"
#include "class_check.hpp"
#include "corrige_options.hpp"
#include "descriptors.hpp"
#include "family.hpp"
#include "files.hpp"
#include "input_file.hpp"
#include "messages.hpp"
#include "report.hpp"
#include "run.hpp"
#include "running.hpp"
#include "written_file.hpp"

namespace etape3 {
namespace {

result write_csv(const std::string& path, const std::vector<copy_report>& reports, bool of_class,
                 const std::vector<std::string>& missing) {
    return write_whole_file(path, platform::file_kind::replacing,
                            csv_of(reports, of_class, missing));
}

// The reports of a class's copies or programs, and whether every student
// has one.
struct class_made {
    std::vector<copy_report> reports;
    std::vector<std::string> missing;  // the students with no copy or program
    std::size_t students, right;       // and how many are right in all their runs
};

outcome<class_made> correct_class(const corrige_settings& settings, output_buffer& out) {
    const auto students = read_class(*settings.group);
    if (!students.ok()) return students.error();
    // A folder of programs that is not there is said once, not as every
    // student's missing copy.
    if (!settings.program.empty() && !platform::file_exists(settings.program.front()))
        return system_failure(shown_name(settings.program.front()), ENOENT);
    // Nothing is run, nor warned of, before all that the runs need is there.
    if (!settings.program.empty()) {
        if (const result allowed = can_run(settings); !allowed.ok()) return allowed.error();
    }
    std::vector<copy_report> reports = check_class(settings, students.value(), out);
    const auto runs_of = [&](const class_student& s) {
        return std::count_if(reports.begin(), reports.end(),
                             [&](const copy_report& r) { return r.student == s.name; });
    };
    const auto all_right = [&](const class_student& s) {
        return runs_of(s) > 0 &&
               std::all_of(reports.begin(), reports.end(), [&](const copy_report& r) {
                   return r.student != s.name || r.is == copy_report::verdict::correct;
               });
    };
    const auto& all = students.value();
    std::vector<std::string> missing;
    for (const class_student& s : all)
        if (runs_of(s) == 0) missing.push_back(s.name);
    const auto right = static_cast<std::size_t>(std::count_if(all.begin(), all.end(), all_right));
    return class_made{.reports = std::move(reports),
                      .missing = std::move(missing),
                      .students = all.size(),
                      .right = right};
}

outcome<std::vector<copy_report>> correct_exercise(const corrige_settings& settings,
                                                   output_buffer& out) {
    // A missing exercise is said once, before any copy, and so is one that
    // no copy could be checked against: a folder, a device, a pipe, which
    // every copy reads again.
    const auto input = input_file::open_regular(settings.input);
    if (!input.ok()) return input.error();
    if (settings.program.empty()) {
        return in_order(
            settings.copies.size(), settings.jobs,
            [&](std::size_t i) {
                return check_one(settings, settings.copies[i], shown_input(settings.copies[i]));
            },
            out);
    }
    // A run copies the exercise into its own folder, from memory.
    const auto exercise = read_exercise(settings.input);
    if (!exercise.ok()) return exercise.error();
    if (const result allowed = can_run(settings); !allowed.ok()) return allowed.error();
    return run_all(settings, exercise.value(), out);
}

result correct(const corrige_settings& settings) {
    descriptor_sink sink(platform::standard_output, descriptor_sink::content::text);
    output_buffer out(sink);
    std::vector<copy_report> reports;
    std::vector<std::string> missing;
    std::optional<std::pair<std::size_t, std::size_t>> students;  // all, and right
    if (settings.group) {
        auto made = correct_class(settings, out);
        if (!made.ok()) return made.error();
        reports = std::move(made.value().reports);
        missing = std::move(made.value().missing);
        if (!settings.program.empty()) students = {made.value().students, made.value().right};
    } else {
        auto made = correct_exercise(settings, out);
        if (!made.ok()) return made.error();
        reports = std::move(made.value());
    }
    std::size_t right = 0;
    for (const copy_report& r : reports)
        right += r.is == copy_report::verdict::correct;
    if (!settings.program.empty()) {
        out.write(fill(tr("The inputs of the battery were drawn from the seed {0}: --seed {0} "
                          "draws the same again."),
                       {battery_seed(settings)}) +
                  "\n");
    }
    // A class's programs are counted by student, each over all their runs.
    out.write((students ? students_summary(students->second, students->first - students->second,
                                           students->first)
                        : summary(right, reports.size() - right, reports.size(),
                                  settings.program.empty() ? report_subject::copy
                                                           : report_subject::program)) +
              "\n");
    const result shown = finish_output(out);
    // The notes are kept even when standard output is lost.
    const result noted =
        settings.csv ? write_csv(*settings.csv, reports, settings.group.has_value(), missing)
                     : result{done{}};
    if (!shown.ok()) return shown;
    if (!noted.ok()) return noted;
    if (right < reports.size() || !missing.empty()) return failure{exit_failure, {}};
    return done{};
}

}  // namespace
}  // namespace etape3

int main(int argc, char** argv) {
    return etape3::run_program(etape3::corrige_program, etape3::family_programs(), argc, argv,
                               etape3::corrige_settings_of, etape3::correct);
}
