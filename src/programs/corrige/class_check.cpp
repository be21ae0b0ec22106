#include "class_check.hpp"

#include <algorithm>
#include <set>

#include "checking.hpp"
#include "class_making.hpp"
#include "console.hpp"
#include "copy_check.hpp"
#include "csv.hpp"
#include "descriptors.hpp"
#include "files.hpp"
#include "input_file.hpp"
#include "messages.hpp"
#include "option.hpp"
#include "paths.hpp"
#include "running.hpp"
#include "school_tools.hpp"
#include "similarity.hpp"
#include "unicode.hpp"

namespace etape3 {

namespace {

failure not_a_class(const std::string& answers, std::string_view why) {
    return failure{exit_usage, fill(tr("{0}: {1}; give the folder that cle --class made"),
                                    {shown_name(answers), why})};
}

// The name of a path's last part, and of the folder it is in.
std::pair<std::string, std::string> last_parts(const std::string& path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const auto slash = p.rfind('/');
    const std::string last = slash == std::string::npos ? p : p.substr(slash + 1);
    std::string folder;
    if (slash != std::string::npos && slash > 0) {
        const auto before = p.rfind('/', slash - 1);
        folder = p.substr(before == std::string::npos ? 0 : before + 1,
                          slash - (before == std::string::npos ? 0 : before + 1));
    }
    return {last, folder};
}

// A file's name less its extension (07 of 07.txt), or whole when it has
// none or is hidden (.txt).
std::string without_extension(const std::string& name) {
    const auto dot = name.rfind('.');
    return name.substr(0, dot == 0 ? std::string::npos : dot);
}

// Why no student has the name of this copy or program: the students its
// name may be a slip for, or how to name it.
std::string no_such_student(const std::vector<class_student>& students, const std::string& path,
                            const std::string& shown, std::string_view how_to_name) {
    const auto [last, folder] = last_parts(path);
    std::vector<std::string> names;
    for (const class_student& s : students)
        names.push_back(s.name);
    std::vector<std::size_t> close = names_close_to(without_extension(last), names);
    if (close.empty() && !folder.empty()) close = names_close_to(folder, names);
    if (close.empty()) return fill(how_to_name, {shown});
    std::string which;
    for (std::size_t i = 0; i < close.size(); ++i) {
        if (i > 0) which += i + 1 == close.size() ? std::string(tr(" or ")) : ", ";
        which += shown_name(names[close[i]]);
    }
    return fill(tr("{0}: no student of the class has this name; is it {1}?"), {shown, which});
}

corrige_settings settings_for(const corrige_settings& settings, const class_student& s) {
    corrige_settings mine = settings;
    mine.k = s.k;
    mine.e = s.e;
    mine.input = s.input;
    mine.settings_file = s.input.substr(0, s.input.rfind('/') + 1) + "etape3.conf";
    return mine;
}

// Whether the copy is exactly the expected output of another student.
const class_student* copied_from(const std::vector<class_student>& students,
                                 const class_student& own, const std::string& copy) {
    for (const class_student& other : students) {
        if (&other == &own) continue;
        const auto input = input_file::open_regular(other.input);
        const auto received = input_file::open_regular(copy);
        if (!input.ok() || !received.ok()) continue;
        descriptor_source records(input.value().fd()), bytes(received.value().fd());
        if (check_copy(records, other.k, bytes, input_count::not_needed).verdict ==
            copy_verdict::same)
            return &other;
    }
    return nullptr;
}

copy_report check_copy_of(const corrige_settings& settings,
                          const std::vector<class_student>& students, const std::string& copy) {
    const class_student* s = student_of(students, copy);
    if (s == nullptr) {
        return unreadable(
            copy, shown_input(copy),
            no_such_student(students, copy, shown_input(copy),
                            tr("{0}: no student of the class has this name: name a copy after "
                               "its student, as 07.txt or 07/sortie.txt")));
    }
    const std::string shown = fill(tr("{0} ({1})"), {shown_name(s->name), shown_input(copy)});
    copy_report r = check_one(settings_for(settings, *s), copy, shown, true);
    r.student = s->name;
    if (r.is != copy_report::verdict::wrong) return r;
    if (const class_student* other = copied_from(students, *s, copy)) {
        r.mistakes.clear();
        r.copied_from = other->name;
        r.text = fill(tr("{0}: wrong: it is the output of the exercise of {1}, not of {2}: "
                         "copied work"),
                      {shown, shown_name(other->name), shown_name(s->name)}) +
                 "\n";
    }
    return r;
}

// A word of the programs' arguments, with {n}, {d} and {input} the student's.
std::string with_students_values(const std::string& word, const class_student& s) {
    const std::pair<std::string_view, std::string> values[] = {
        {"{n}", std::to_string(s.k.n().value())},
        {"{d}", std::to_string(s.k.d())},
        {"{input}", "Etape4.bin"}};
    std::string result;
    for (std::size_t at = 0; at < word.size();) {
        bool replaced = false;
        for (const auto& [name, value] : values) {
            if (word.compare(at, name.size(), name) == 0) {
                result += value;
                at += name.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) result += word[at++];
    }
    return result;
}

// A program's runs, as its student's block of the report: a line of their
// verdict over all the runs, then each run's.
struct program_block {
    std::string text;
    std::vector<copy_report> reports;
};

}  // namespace

std::string verdict_line(const std::string& student, const std::vector<copy_report>& runs) {
    const std::size_t right =
        static_cast<std::size_t>(std::count_if(runs.begin(), runs.end(), [](const copy_report& r) {
            return r.is == copy_report::verdict::correct;
        }));
    const std::string shown = shown_name(student);
    if (right == runs.size()) {
        return fill(tr_plural("{0}: correct, {1} of {2} input", "{0}: correct, {1} of {2} inputs",
                              runs.size()),
                    {shown, std::to_string(right), std::to_string(runs.size())});
    }
    std::vector<mistake> named;
    for (const copy_report& r : runs)
        for (const mistake m : r.mistakes)
            if (std::find(named.begin(), named.end(), m) == named.end()) named.push_back(m);
    if (named.empty()) {
        return fill(tr_plural("{0}: wrong, {1} of {2} input right",
                              "{0}: wrong, {1} of {2} inputs right", runs.size()),
                    {shown, std::to_string(right), std::to_string(runs.size())});
    }
    std::string ids;
    for (const mistake m : named)
        ids += (ids.empty() ? "" : ", ") + std::string(mistake_id(m));
    return fill(tr("{0}: wrong: {1}"), {shown, ids});
}

namespace {

program_block run_program_of(const corrige_settings& settings,
                             const std::vector<class_student>& students, const std::string& folder,
                             const std::string& entry) {
    std::string path = platform::path_in(folder, entry), name = entry;
    const auto alone = [&](copy_report r) {
        program_block b{.text = {}, .reports = {}};
        b.reports.push_back(std::move(r));
        return b;
    };
    // What a link names is not what the student handed in.
    const auto a_link = [&] {
        return unreadable(
            path, shown_name(path),
            fill(tr("{0}: a link, not a program: corrige runs what a student handed in"),
                 {shown_name(path)}));
    };
    if (platform::is_symbolic_link(path)) return alone(a_link());
    const class_student* s = student_of(students, path);
    if (s == nullptr) {
        return alone(unreadable(
            path, shown_name(path),
            no_such_student(students, path, shown_name(path),
                            tr("{0}: no student of the class has this name: name a program "
                               "after its student, as 07 or 07.py"))));
    }
    // The one report of a program of this student's that did not run.
    const auto alone_of_student = [&](copy_report r) {
        r.student = s->name;
        return alone(std::move(r));
    };
    // A program handed in in its student's folder (programmes/07/decrypteur.c)
    // is the one source in it.
    if (platform::is_folder(path)) {
        std::vector<std::string> sources = names_handed_in(path);
        std::erase_if(sources, [](const std::string& one) { return !source_language_of(one); });
        if (sources.size() != 1) {
            return alone_of_student(unreadable(
                path, shown_name(path),
                sources.empty()
                    ? fill(tr("{0}: a folder with no source in it, neither C (.c) nor Python "
                              "(.py): hand in the program's source in it"),
                           {shown_name(path)})
                    : fill(tr("{0}: a folder of several sources ({1}), not a program: leave "
                              "the program's one source in it"),
                           {shown_name(path), shown_names(sources)})));
        }
        name = sources.front();
        path = platform::path_in(path, name);
        if (platform::is_symbolic_link(path)) return alone_of_student(a_link());
    }
    const bool source = name.ends_with(".c");
    // Said once, rather than as the exit status 126 of every run.
    if (!name.ends_with(".py") && !source && !platform::may_run_as_program(path)) {
        copy_report r = unreadable(
            path, shown_name(path),
            fill(tr("{0}: wrong: the program cannot run, since its file has no permission to "
                    "execute: make it executable (chmod +x {1}), or hand in its source"),
                 {shown_name(s->name), shown_name(path)}));
        r.is = copy_report::verdict::wrong;
        r.reason = "not-executable";
        return alone_of_student(std::move(r));
    }
    corrige_settings mine = settings_for(settings, *s);
    mine.program = name.ends_with(".py") ? std::vector<std::string>{"python3", path}
                                         : std::vector<std::string>{path};
    for (std::size_t i = 1; i < settings.program.size(); ++i)
        mine.program.push_back(with_students_values(settings.program[i], *s));
    if (source) {
        built_program built = build_program(mine, path, shown_name(s->name));
        if (!built.bytes) return alone_of_student(not_built(path, built));
        mine.built_program = std::move(built.bytes);
    }
    auto exercise = platform::is_symbolic_link(s->input)
                        ? outcome<std::string>(failure{
                              exit_failure, fill(tr("{0}: a link, not the student's exercise"),
                                                 {shown_input(s->input)})})
                        : read_exercise(s->input);
    if (!exercise.ok())
        return alone_of_student(unreadable(path, shown_name(path), exercise.error().message));
    battery_runs runs = run_battery(mine, exercise.value(), {});
    program_block b;
    b.text = shown_lines(settings, verdict_line(s->name, runs.reports) + "\n");
    for (copy_report& r : runs.reports) {
        r.student = s->name;
        b.text += shown_report(settings, r);
        b.reports.push_back(std::move(r));
    }
    b.text += shown_lines(settings, runs.note);
    return b;
}

// The programs of the folder, each of a student, run on their exercise, so
// many students at once: each student's block in the order of their names.
std::vector<copy_report> run_programs(const corrige_settings& settings,
                                      const std::vector<class_student>& students,
                                      output_buffer& out) {
    const std::string folder = settings.program.front();
    std::vector<std::string> names = names_handed_in(folder);
    // A source beside the program built from it is that program, run once.
    const std::vector<std::string> all = names;
    std::erase_if(names, [&](const std::string& name) {
        return name.ends_with(".c") &&
               std::binary_search(all.begin(), all.end(), name.substr(0, name.size() - 2));
    });
    // On a terminal, how many students are done, on standard error: a line
    // that each report's lines on the same terminal first take away.
    const bool progress = platform::is_terminal(platform::standard_error);
    const bool shared = progress && platform::is_terminal(platform::standard_output);
    constexpr std::size_t width = 60;  // wider than any such line
    const std::string blank = "\r" + std::string(width, ' ') + "\r";
    const auto shown = [&](std::size_t done) {
        const std::string line =
            done == names.size()
                ? blank
                : blank + fill(tr_plural("{0} of {1} student", "{0} of {1} students", names.size()),
                               {std::to_string(done), std::to_string(names.size())});
        platform::write_all(platform::standard_error, line.data(), line.size());
    };
    const auto one = [&](std::size_t i) {
        program_block b = run_program_of(settings, students, folder, names[i]);
        // A block of one report, which could not run, is that report.
        if (b.text.empty() && b.reports.size() == 1) b.text = shown_report(settings, b.reports[0]);
        // The line is taken away before the block comes on the same terminal.
        if (shared) b.text.insert(0, blank);
        return b;
    };
    if (progress && !names.empty()) shown(0);
    std::vector<copy_report> reports;
    for (program_block& b :
         in_order_of<program_block>(names.size(), settings.jobs, one, out,
                                    progress ? std::function<void(std::size_t)>(shown)
                                             : std::function<void(std::size_t)>{})) {
        for (copy_report& r : b.reports)
            reports.push_back(std::move(r));
    }
    return reports;
}

}  // namespace

outcome<std::vector<class_student>> read_class(const std::string& folder) {
    const std::string answers = platform::path_in(folder, class_answers_name);
    const auto file = input_file::open(answers);
    if (!file.ok()) return file.error();
    const auto text = file.value().read_whole(std::size_t{16} << 20);
    if (!text.ok()) return text.error();
    const auto rows = csv_rows(text.value());
    if (rows.empty() || rows[0].size() < 4 || rows[0][0] != "student" || rows[0][1] != "n" ||
        rows[0][2] != "e" || rows[0][3] != "d")
        return not_a_class(answers, tr("its first line is not that of a class's answers"));
    // What the school's platform knows each student by, when cle was told.
    const auto named = std::find(rows[0].begin(), rows[0].end(), "identifier");
    const auto identifier_at = static_cast<std::size_t>(named - rows[0].begin());
    std::vector<class_student> students;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto& row = rows[i];
        std::int64_t n = 0, e = 0, d = 0;
        const bool numbers = row.size() >= 4 && parse_integer(row[1], n) == integer_syntax::ok &&
                             parse_integer(row[2], e) == integer_syntax::ok &&
                             parse_integer(row[3], d) == integer_syntax::ok;
        const auto k = numbers ? key::from(n, d) : std::nullopt;
        if (!k || row[0].empty()) {
            return not_a_class(
                answers, fill(tr("line {0} is not a student's key"), {std::to_string(i + 1)}));
        }
        // A name is one folder of the class, never a path out of it.
        const std::string& name = row[0];
        if (name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos ||
            name.find('\0') != std::string::npos) {
            return not_a_class(answers, fill(tr("line {0} names no folder of the class: {1}"),
                                             {std::to_string(i + 1), quoted(name)}));
        }
        if (platform::is_symbolic_link(platform::path_in(folder, name))) {
            return not_a_class(
                answers, fill(tr("the folder of {0} is a link, which corrige does not follow"),
                              {shown_name(name)}));
        }
        students.push_back({.name = row[0],
                            .k = *k,
                            .e = e,
                            .input = platform::path_in(folder, row[0] + "/Etape4.bin"),
                            .identifier = identifier_at < row.size() ? row[identifier_at] : ""});
    }
    return students;
}

std::vector<copy_report> check_class(const corrige_settings& settings,
                                     const std::vector<class_student>& students,
                                     output_buffer& out) {
    std::vector<copy_report> reports =
        settings.program.empty()
            ? in_order(
                  settings, settings.copies.size(),
                  [&](std::size_t i) {
                      return check_copy_of(settings, students, settings.copies[i]);
                  },
                  out)
            : run_programs(settings, students, out);
    std::set<std::string> seen;
    for (const copy_report& r : reports)
        seen.insert(r.student);
    std::string missing;
    for (const class_student& s : students) {
        if (seen.contains(s.name)) continue;
        if (!missing.empty()) missing += ", ";
        missing += shown_name(s.name);
    }
    if (!missing.empty()) {
        out.write(shown_lines(settings, fill(settings.program.empty() ? tr("No copy from {0}.")
                                                                      : tr("No program from {0}."),
                                             {missing}) +
                                            "\n"));
    }
    return reports;
}

std::string file_stem(const std::string& path) {
    return without_extension(last_parts(path).first);
}

const class_student* student_of(const std::vector<class_student>& students,
                                const std::string& path) {
    const auto [last, folder] = last_parts(path);
    // The same name to Unicode: macOS writes Noé decomposed, as Noe and an accent.
    const auto named = [&](const std::string& name) -> const class_student* {
        const std::string wanted = canonical_decomposition(name);
        for (const class_student& s : students)
            if (canonical_decomposition(s.name) == wanted) return &s;
        return nullptr;
    };
    if (const class_student* s = named(last)) return s;
    if (const class_student* s = named(without_extension(last))) return s;
    return named(folder);
}

}  // namespace etape3
