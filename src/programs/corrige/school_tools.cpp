#include "school_tools.hpp"

#include <algorithm>
#include <set>

#include "csv.hpp"
#include "files.hpp"
#include "json.hpp"
#include "markup.hpp"
#include "messages.hpp"
#include "paths.hpp"
#include "unicode.hpp"
#include "user_language.hpp"
#include "whole_folder.hpp"
#include "written_file.hpp"

namespace etape3 {

namespace {

// The first line of a text, without its line feed.
std::string first_line(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// A report's first line less the name it starts with: what a student reads
// of a wrong run when no known mistake explains it.
std::string verdict_words(const copy_report& r) {
    std::string line = first_line(r.text);
    if (line.starts_with(r.shown + ": ")) line.erase(0, r.shown.size() + 2);
    return line;
}

bool right(const copy_report* r) {
    return r->is == copy_report::verdict::correct;
}

std::string grade_text(const student_grade& g, char decimal_mark) {
    return g.grade ? points_text(*g.grade, decimal_mark) : std::string();
}

// Text as XML holds it: each byte that is not UTF-8 and each control
// character that XML 1.0 forbids as U+FFFD, its markup characters as
// entities.
std::string xml_text(std::string_view text) {
    std::string valid;
    for (const char c : with_invalid_utf8_replaced(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r')
            valid += "\xEF\xBF\xBD";
        else
            valid += c;
    }
    return markup_escaped(valid);
}

// The name of a run's test: its input, or for a copy the copy itself.
std::string test_name(const copy_report& r) {
    return r.input_shown.empty() ? r.shown : r.input_shown;
}

// A point as JSON writes a number: 13.5.
std::string json_points(points p) {
    return points_text(p, '.');
}

}  // namespace

std::string feedback_line(const std::vector<const copy_report*>& runs, bool programs) {
    if (runs.empty())
        return std::string(programs ? tr("No program was handed in.")
                                    : tr("No copy was handed in."));
    const auto right_ones =
        static_cast<std::size_t>(std::count_if(runs.begin(), runs.end(), right));
    if (right_ones == runs.size()) {
        if (runs.size() == 1) return std::string(tr("Correct."));
        return fill(
            tr_plural("Correct on its {0} input.", "Correct on all {0} inputs.", runs.size()),
            {std::to_string(runs.size())});
    }
    const copy_report& wrong =
        **std::find_if(runs.begin(), runs.end(), [](const copy_report* r) { return !right(r); });
    std::string why_wrong;
    if (!wrong.copied_from.empty()) {
        why_wrong = tr("Copied work: the output is that of another student's exercise.");
    } else if (wrong.is == copy_report::verdict::unreadable) {
        why_wrong = first_line(wrong.text);
    } else if (wrong.mistakes.empty()) {
        why_wrong = verdict_words(wrong);
    } else {
        const mistake m = wrong.mistakes.front();
        why_wrong = fill(tr("{0}: {1}"), {mistake_id(m), why_of(wrong, m)});
    }
    // A source that does not compile, or a program that cannot run, ran on nothing.
    if (runs.size() == 1) return why_wrong;
    return fill(tr("Inputs right: {0} of {1}; {2}"),
                {std::to_string(right_ones), std::to_string(runs.size()), why_wrong});
}

std::string shown_report(const corrige_settings& settings, const copy_report& r) {
    if (!settings.tap) return r.text;
    // A description holds no #, which would start a directive.
    std::string description;
    for (const char c : r.shown) {
        if (c == '#' || c == '\\') description += '\\';
        description += c;
    }
    return (right(&r) ? "ok - " : "not ok - ") + description + "\n" + shown_lines(settings, r.text);
}

std::string shown_lines(const corrige_settings& settings, const std::string& lines) {
    if (!settings.tap || lines.empty()) return lines;
    std::string out;
    for (std::size_t at = 0; at < lines.size();) {
        const std::size_t end = std::min(lines.find('\n', at), lines.size());
        out += "# " + lines.substr(at, end - at) + "\n";
        at = end + 1;
    }
    return out;
}

std::string tap_start() {
    return "TAP version 13\n";
}

std::string tap_plan(std::size_t tests) {
    return "1.." + std::to_string(tests) + "\n";
}

std::string grades_file(const std::vector<graded_student>& students, const grading_scale& scale,
                        bool french, bool similar) {
    // Excel under a French locale splits a CSV file at semicolons and reads
    // its UTF-8 only after a byte-order mark; its numbers have a decimal comma.
    const char separator = french ? ';' : ',';
    const char decimal_mark = french ? ',' : '.';
    std::string file = french ? "\xEF\xBB\xBF" : "";
    // With --similar, a last column: the students whose source is alike.
    const auto row = [&](std::initializer_list<std::string_view> fields, std::string_view alike) {
        bool first = true;
        for (const std::string_view f : fields) {
            if (!first) file += separator;
            first = false;
            file += csv_field(f, separator);
        }
        if (similar) file += separator + csv_field(alike, separator);
        file += "\r\n";
    };
    row({tr("Name"), tr("Identifier"),
         fill(tr("Grade out of {0}"), {points_text(scale.out_of, decimal_mark)}), tr("Feedback")},
        tr("Similar to"));
    for (const graded_student& s : students)
        row({s.name, s.identifier, grade_text(s.grade, decimal_mark), s.feedback}, s.similar_to);
    return file;
}

std::string feedback_text(const graded_student& s, const grading_scale& scale, bool graded) {
    const char decimal_mark = tr(".").front();
    std::string text = s.name + "\n";
    if (graded && s.grade.grade) {
        text += fill(tr("Grade: {0}/{1}"), {points_text(*s.grade.grade, decimal_mark),
                                            points_text(scale.out_of, decimal_mark)}) +
                "\n";
    }
    text += s.feedback + "\n\n" + s.report;
    return text;
}

std::string feedback_page(const graded_student& s, const grading_scale& scale, bool graded) {
    const char decimal_mark = tr(".").front();
    std::string page = "<!DOCTYPE html>\n<html lang=\"";
    // TRANSLATORS: the code of the language, for the feedback pages.
    page += xml_text(tr("en"));
    page +=
        "\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
        xml_text(fill(tr("{0}: corrige's feedback"), {s.name})) +
        "</title>\n<style>\nbody { font-family: system-ui, sans-serif; line-height: 1.5; "
        "max-width: 50rem; margin: 1rem auto; padding: 0 1rem; }\n"
        "pre { white-space: pre-wrap; overflow-wrap: anywhere; background: #f3f3f3; "
        "padding: 1rem; }\n.grade { font-size: 1.5rem; font-weight: bold; }\n"
        "</style>\n</head>\n<body>\n<h1>" +
        xml_text(s.name) + "</h1>\n";
    if (graded && s.grade.grade) {
        page += "<p class=\"grade\">" +
                xml_text(fill(tr("Grade: {0}/{1}"), {points_text(*s.grade.grade, decimal_mark),
                                                     points_text(scale.out_of, decimal_mark)})) +
                "</p>\n";
    }
    page += "<p>" + xml_text(s.feedback) + "</p>\n";
    if (!s.report.empty()) page += "<pre>" + xml_text(s.report) + "</pre>\n";
    return page + "</body>\n</html>\n";
}

std::string junit_file(const std::vector<graded_student>& students, const grading_scale& scale,
                       bool graded) {
    std::size_t tests = 0, failures = 0, errors = 0;
    std::string suites;
    for (const graded_student& s : students) {
        std::size_t failed = 0, erred = 0;
        std::string cases;
        const auto testcase = [&](const std::string& name, const std::string& inside) {
            cases += "    <testcase classname=\"" + xml_text(s.name) + "\" name=\"" +
                     xml_text(name) + "\"" +
                     (inside.empty() ? "/>\n" : ">\n" + inside + "    </testcase>\n");
        };
        if (s.runs.empty()) {
            ++failed;
            testcase(
                std::string(s.programs ? tr("the program") : tr("the copy")),
                "      <failure type=\"no-copy\" message=\"" + xml_text(s.feedback) + "\"/>\n");
        }
        for (const copy_report* r : s.runs) {
            if (right(r)) {
                testcase(test_name(*r), "");
                continue;
            }
            // The mistakes by their names, else why the run failed.
            std::string type;
            for (const mistake m : r->mistakes) {
                if (!type.empty()) type += ' ';
                type += mistake_id(m);
            }
            if (!r->copied_from.empty()) type = "copied-work";
            if (type.empty()) type = r->reason.empty() ? "wrong" : r->reason;
            const bool error = r->is == copy_report::verdict::unreadable && r->reason.empty();
            (error ? erred : failed) += 1;
            const std::string element = error ? "error" : "failure";
            testcase(test_name(*r), "      <" + element + " type=\"" + xml_text(type) +
                                        "\" message=\"" + xml_text(first_line(r->text)) + "\">" +
                                        xml_text(r->text) + "</" + element + ">\n");
        }
        const std::size_t count = std::max<std::size_t>(1, s.runs.size());
        tests += count;
        failures += failed;
        errors += erred;
        suites += "  <testsuite name=\"" + xml_text(s.name) + "\" tests=\"" +
                  std::to_string(count) + "\" failures=\"" + std::to_string(failed) +
                  "\" errors=\"" + std::to_string(erred) + "\" skipped=\"0\">\n";
        if (graded && s.grade.grade) {
            suites += "    <properties>\n      <property name=\"grade\" value=\"" +
                      json_points(*s.grade.grade) +
                      "\"/>\n      <property name=\"out-of\" value=\"" + json_points(scale.out_of) +
                      "\"/>\n    </properties>\n";
        }
        suites += cases + "  </testsuite>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"corrige\" tests=\"" +
           std::to_string(tests) + "\" failures=\"" + std::to_string(failures) + "\" errors=\"" +
           std::to_string(errors) + "\">\n" + suites + "</testsuites>\n";
}

std::string results_file(const graded_student& s, const grading_scale& scale,
                         results_platform platform) {
    std::string tests = "[";
    for (std::size_t i = 0; i < s.runs.size(); ++i) {
        const copy_report& r = *s.runs[i];
        const auto [earned, most] =
            i < s.grade.runs.size() ? s.grade.runs[i] : std::pair<points, points>{0, 0};
        json_object test;
        test.text("name", test_name(r));
        if (platform == results_platform::gradescope) {
            test.raw("score", json_points(earned))
                .raw("max_score", json_points(most))
                .text("status", right(&r) ? "passed" : "failed")
                .text("output", r.text)
                .text("visibility", "visible");
        } else {
            test.raw("points", json_points(earned))
                .raw("max_points", json_points(most))
                .text("message", first_line(r.text))
                .text("output", r.text);
        }
        if (i > 0) tests += ',';
        tests += test.str();
    }
    tests += "]";
    json_object results;
    if (platform == results_platform::gradescope) {
        // A grade corrige could not give is no grade at all: 0, said why.
        results.raw("score", json_points(s.grade.grade.value_or(0)))
            .text("output", s.feedback + "\n\n" + s.report)
            .text("visibility", "visible")
            .raw("tests", tests);
    } else {
        // PrairieLearn's score is a fraction of the whole.
        const points grade = s.grade.grade.value_or(0);
        const std::int64_t thousandths = (grade * 1000 + scale.out_of / 2) / scale.out_of;
        std::string fraction = std::to_string(thousandths / 1000) + "." +
                               std::to_string(1000 + thousandths % 1000).substr(1);
        results.raw("gradable", s.grade.grade ? "true" : "false")
            .raw("score", fraction)
            .text("message", s.feedback)
            .text("output", s.report)
            .raw("tests", tests);
    }
    return results.str() + "\n";
}

result write_school_files(const corrige_settings& settings,
                          const std::vector<graded_student>& students) {
    const bool graded = settings.scaled || settings.grades.has_value();
    if (settings.grades) {
        const result written = write_whole_file(
            *settings.grades, platform::file_kind::replacing,
            grades_file(students, settings.scale, wants_french(), settings.similar));
        if (!written.ok()) return written;
    }
    if (settings.junit) {
        const result written = write_whole_file(*settings.junit, platform::file_kind::replacing,
                                                junit_file(students, settings.scale, graded));
        if (!written.ok()) return written;
    }
    if (settings.results_json) {
        graded_student all;
        if (!students.empty()) all = students.front();
        for (std::size_t i = 1; i < students.size(); ++i)
            all.runs.insert(all.runs.end(), students[i].runs.begin(), students[i].runs.end());
        if (students.size() > 1) {
            all.grade = grade_of(settings.scale, all.runs);
            all.feedback = feedback_line(all.runs, all.programs);
            all.report.clear();
            for (const graded_student& s : students)
                all.report += s.report;
        }
        const result written =
            write_whole_file(*settings.results_json, platform::file_kind::replacing,
                             results_file(all, settings.scale, settings.results_for));
        if (!written.ok()) return written;
    }
    if (settings.feedback) {
        auto started = platform::whole_folder::start(*settings.feedback);
        if (!started.ok()) return system_failure(shown_name(*settings.feedback), started.error);
        platform::whole_folder& folder = started.folder;
        std::set<std::string> taken;
        for (const graded_student& s : students) {
            // Each its own file, however alike two names of copies are.
            std::string name = s.name;
            for (int n = 2; !taken.insert(name).second; ++n)
                name = s.name + "-" + std::to_string(n);
            for (const auto& [file, bytes] :
                 {std::pair{name + ".txt", feedback_text(s, settings.scale, graded)},
                  std::pair{name + ".html", feedback_page(s, settings.scale, graded)}}) {
                if (const int error = folder.add_file(file, bytes, true); error != 0)
                    return system_failure(shown_name(platform::path_in(*settings.feedback, file)),
                                          error);
            }
        }
        if (const int error = folder.finish(); error != 0)
            return system_failure(shown_name(*settings.feedback), error);
    }
    return done{};
}

}  // namespace etape3
