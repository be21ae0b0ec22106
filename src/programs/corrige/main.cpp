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
#include "school_tools.hpp"
#include "similar.hpp"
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
    std::vector<class_student> students;
    std::vector<copy_report> reports;
    std::vector<std::string> missing;  // the students with no copy or program
    std::size_t right;                 // students right in all their runs
};

outcome<class_made> correct_class(const corrige_settings& settings, output_buffer& out) {
    auto students = read_class(*settings.group);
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
    return class_made{.students = std::move(students.value()),
                      .reports = std::move(reports),
                      .missing = std::move(missing),
                      .right = right};
}

// The students as the school's tools see them: in a class, every student
// of its answers, absent ones too; else each copy, or the program run.
std::vector<graded_student> students_of(const corrige_settings& settings,
                                        const std::vector<copy_report>& reports,
                                        const std::vector<class_student>* group) {
    const bool programs = !settings.program.empty();
    std::vector<graded_student> students;
    const auto add = [&](std::string name, std::string identifier,
                         std::vector<const copy_report*> runs) {
        graded_student s{.name = std::move(name),
                         .identifier = std::move(identifier),
                         .runs = std::move(runs),
                         .programs = programs,
                         .grade = {},
                         .feedback = {},
                         .report = {},
                         .similar_to = {}};
        s.grade = grade_of(settings.scale, s.runs);
        s.feedback = feedback_line(s.runs, programs);
        // A class's program is said as its block: its verdict over all its runs first.
        const bool block = group != nullptr && programs && s.runs.size() > 1;
        if (block) {
            std::vector<copy_report> copied;
            for (const copy_report* r : s.runs)
                copied.push_back(*r);
            s.report = verdict_line(s.name, copied) + "\n";
        }
        for (const copy_report* r : s.runs)
            s.report += r->text;
        students.push_back(std::move(s));
    };
    // A file's name, less its folders and extension, names its feedback.
    const auto base = [](const std::string& path) {
        const std::string name = file_stem(path);
        return name.empty() || name == "-" ? std::string("copie") : name;
    };
    if (group != nullptr) {
        for (const class_student& s : *group) {
            std::vector<const copy_report*> runs;
            for (const copy_report& r : reports)
                if (r.student == s.name) runs.push_back(&r);
            add(s.name, s.identifier, std::move(runs));
        }
    } else if (programs) {
        std::vector<const copy_report*> runs;
        for (const copy_report& r : reports)
            runs.push_back(&r);
        add(base(settings.program.size() > 1 &&
                         language_of(settings.program) == program_language::python
                     ? settings.program[1]
                     : settings.program.front()),
            "", std::move(runs));
    } else {
        for (const copy_report& r : reports)
            add(base(r.name), "", {&r});
    }
    return students;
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
            settings, settings.copies.size(),
            [&](std::size_t i) {
                return check_one(settings, settings.copies[i], shown_input(settings.copies[i]));
            },
            out);
    }
    // A run copies the exercise into its own folder, from memory.
    const auto exercise = read_exercise(settings.input);
    if (!exercise.ok()) return exercise.error();
    if (const result allowed = can_run(settings); !allowed.ok()) return allowed.error();
    // A C source, as a platform hands in a submission, is built first, as
    // a class's sources are: inside the sandbox.
    const std::string& program = settings.program.front();
    if (!program.ends_with(".c") || !platform::file_exists(program))
        return run_all(settings, exercise.value(), out);
    built_program built = build_program(settings, program, shown_name(program));
    if (!built.bytes && built.reason.empty()) return failure{exit_usage, built.message};
    if (!built.bytes) {
        copy_report r = not_built(program, built);
        out.write(shown_report(settings, r));
        return std::vector<copy_report>{std::move(r)};
    }
    corrige_settings with_program = settings;
    with_program.built_program = std::move(built.bytes);
    return run_all(with_program, exercise.value(), out);
}

// The similar sources, and their files, said and written.
struct similar_shown {
    similarity_found found;
    result written;
};

similar_shown write_similar(const corrige_settings& settings, similarity_found found) {
    result written = done{};
    if (settings.similar_report) {
        written = write_whole_file(*settings.similar_report, platform::file_kind::replacing,
                                   similarity_page(found));
    }
    return {std::move(found), std::move(written)};
}

// corrige --similar alone: the sources compared, and nothing run.
result compare_sources_only(const corrige_settings& settings) {
    std::vector<class_student> students;
    if (settings.group) {
        auto read = read_class(*settings.group);
        if (!read.ok()) return read.error();
        students = std::move(read.value());
    }
    auto found = find_similar(settings, settings.copies, students, {});
    if (!found.ok()) return found.error();
    descriptor_sink sink(platform::standard_output, descriptor_sink::content::text);
    output_buffer out(sink);
    out.write(found.value().text);
    const result shown = finish_output(out);
    const result noted = settings.csv
                             ? write_whole_file(*settings.csv, platform::file_kind::replacing,
                                                similarity_csv(found.value()))
                             : result{done{}};
    const similar_shown written = write_similar(settings, std::move(found.value()));
    for (const result* r : {&shown, &noted, &written.written})
        if (!r->ok()) return *r;
    if (written.found.flagged > 0) return failure{exit_failure, {}};
    return done{};
}

result correct(const corrige_settings& settings) {
    if (settings.similar && settings.program.empty()) return compare_sources_only(settings);
    // A folder of feedback is made new, and said taken before anything runs.
    if (settings.feedback && platform::file_exists(*settings.feedback)) {
        return failure{exit_usage,
                       fill(tr("{0}: exists already; corrige writes the feedback into a new "
                               "folder, and never into one"),
                            {shown_name(*settings.feedback)})};
    }
    descriptor_sink sink(platform::standard_output, descriptor_sink::content::text);
    output_buffer out(sink);
    if (settings.tap) out.write(tap_start());
    std::vector<copy_report> reports;
    std::vector<std::string> missing;
    std::vector<class_student> group;
    std::optional<std::pair<std::size_t, std::size_t>> students;  // all, and right
    if (settings.group) {
        auto made = correct_class(settings, out);
        if (!made.ok()) return made.error();
        reports = std::move(made.value().reports);
        missing = std::move(made.value().missing);
        group = std::move(made.value().students);
        if (!settings.program.empty()) students = {group.size(), made.value().right};
    } else {
        auto made = correct_exercise(settings, out);
        if (!made.ok()) return made.error();
        reports = std::move(made.value());
    }
    std::size_t right = 0;
    for (const copy_report& r : reports)
        right += r.is == copy_report::verdict::correct;
    std::vector<graded_student> graded =
        students_of(settings, reports, settings.group ? &group : nullptr);
    // The class's sources compared, each pair beside its students' verdicts.
    std::optional<similar_shown> similar;
    if (settings.similar) {
        auto found = find_similar(settings, {settings.program.front()}, group, reports);
        if (!found.ok()) return found.error();
        out.write(shown_lines(settings, found.value().text));
        similar = write_similar(settings, std::move(found.value()));
        for (std::size_t i = 0; i < similar->found.flagged; ++i) {
            const source_pair& p = similar->found.pairs[i];
            const std::string& a = similar->found.sources[p.first].student;
            const std::string& b = similar->found.sources[p.second].student;
            for (graded_student& g : graded) {
                const std::string& other = g.name == a ? b : g.name == b ? a : g.name;
                if (other == g.name || other.empty()) continue;
                g.similar_to += (g.similar_to.empty() ? "" : ", ") + other;
            }
        }
    }
    if (settings.tap) {
        // Each absent student is a test that fails.
        for (const graded_student& s : graded) {
            if (s.runs.empty())
                out.write("not ok - " + shown_name(s.name) + "\n" +
                          shown_lines(settings, s.feedback + "\n"));
        }
    }
    if (!settings.program.empty()) {
        out.write(shown_lines(
            settings, fill(tr("The inputs of the battery were drawn from the seed {0}: --seed {0} "
                              "draws the same again."),
                           {battery_seed(settings)}) +
                          "\n"));
    }
    // A class's programs are counted by student, each over all their runs.
    out.write(shown_lines(
        settings, (students ? students_summary(students->second, students->first - students->second,
                                               students->first)
                            : summary(right, reports.size() - right, reports.size(),
                                      settings.program.empty() ? report_subject::copy
                                                               : report_subject::program)) +
                      "\n"));
    if (settings.tap) out.write(tap_plan(reports.size() + missing.size()));
    const result shown = finish_output(out);
    // The notes are kept even when standard output is lost.
    const result noted =
        settings.csv ? write_csv(*settings.csv, reports, settings.group.has_value(), missing)
                     : result{done{}};
    const result sent = write_school_files(settings, graded);
    if (!shown.ok()) return shown;
    if (!noted.ok()) return noted;
    if (!sent.ok()) return sent;
    if (similar && !similar->written.ok()) return similar->written;
    if (similar && similar->found.flagged > 0) return failure{exit_failure, {}};
    if (right < reports.size() || !missing.empty()) return failure{exit_failure, {}};
    return done{};
}

}  // namespace
}  // namespace etape3

int main(int argc, char** argv) {
    return etape3::run_program(etape3::corrige_program, etape3::family_programs(), argc, argv,
                               etape3::corrige_settings_of, etape3::correct);
}
