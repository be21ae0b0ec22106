#include "class_folder.hpp"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "class_making.hpp"
#include "csv.hpp"
#include "input_file.hpp"
#include "instructions.hpp"
#include "key_files.hpp"
#include "limits.hpp"
#include "messages.hpp"
#include "paths.hpp"
#include "portable_names.hpp"
#include "random.hpp"
#include "run.hpp"
#include "seeded_random.hpp"
#include "unicode.hpp"
#include "whole_folder.hpp"

namespace etape3 {

namespace {

// The most that a text, or a file of names or texts, may hold.
constexpr std::size_t text_max = std::size_t{1} << 20;

outcome<std::string> whole_text(const std::string& name) {
    const auto file = input_file::open(name);
    if (!file.ok()) return file.error();
    return file.value().read_whole(text_max);
}

// The lines of text without their line ends (LF or CR LF): a student's
// name; a student's text gets a line feed of its own back.
std::vector<std::string> lines_of(std::string_view text, bool with_feed) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t feed = text.find('\n', at);
        const std::size_t end = feed == std::string_view::npos ? text.size() : feed + 1;
        std::string_view line = text.substr(at, end - at);
        at = end;
        if (line.ends_with('\n')) line.remove_suffix(1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.emplace_back(line);
        if (with_feed) lines.back() += '\n';
    }
    return lines;
}

// The lines of a file as an editor saves it: UTF-16 with its mark, or
// UTF-8 after one.
outcome<std::vector<std::string>> lines_in(const std::string& name, bool with_feed) {
    const auto text = whole_text(name);
    if (!text.ok()) return text.error();
    std::string utf8 = text_as_utf8(text.value()).value_or(text.value());
    if (utf8.starts_with("\xEF\xBB\xBF")) utf8.erase(0, 3);
    return lines_of(utf8, with_feed);
}

// The texts, one a student.
outcome<std::vector<std::string>> texts_for(const std::string& name, std::size_t students) {
    auto lines = lines_in(name, true);
    if (!lines.ok()) return lines.error();
    if (lines.value().size() != students) {
        return failure{
            exit_usage,
            fill(tr("{0} has {1} lines: it needs one for each of the {2} students"),
                 {shown_input(name), number(static_cast<std::int64_t>(lines.value().size())),
                  number(static_cast<std::int64_t>(students))})};
    }
    return lines;
}

// The names of a file, which make the class when --class does not say how
// many, and must be as many when it does.
outcome<std::vector<std::string>> names_in(const std::string& name,
                                           std::optional<std::int64_t> students) {
    auto lines = lines_in(name, false);
    if (!lines.ok()) return lines.error();
    const auto count = static_cast<std::int64_t>(lines.value().size());
    if (students && count != *students) {
        return failure{
            exit_usage,
            fill(tr("{0} has {1} names, one a line, but --class gives {2} students: give "
                    "--class {1}, or leave --class out, or a line for each of the {2}"),
                 {shown_input(name), number(count), number(*students)})};
    }
    if (count < 1 || count > class_students_max) {
        return failure{exit_usage,
                       fill(tr("{0} has {1} names, one a line: a class has from 1 to {2} students"),
                            {shown_input(name), number(count), number(class_students_max)})};
    }
    return lines;
}

// Why a name cannot be a student's folder on every system, in words.
std::string_view unfit(platform::name_problem problem) {
    switch (problem) {
        case platform::name_problem::empty:
            return tr("it is empty");
        case platform::name_problem::too_long:
            return tr("it is longer than 100 bytes");
        case platform::name_problem::not_utf8:
            return tr("it is not UTF-8 text");
        case platform::name_problem::forbidden_character:
            return tr("it holds a character that a file name cannot hold on every system");
        case platform::name_problem::starts_with_dot:
            return tr("it starts with a dot, which hides a folder");
        case platform::name_problem::starts_with_dash:
            return tr(
                "it starts with a dash, which commands such as corrige *.txt take for an "
                "option");
        case platform::name_problem::ends_with_dot_or_space:
            return tr("it ends with a dot or a space, which Windows takes away");
        case platform::name_problem::windows_device:
            return tr("it names a device on Windows");
    }
    return {};
}

// A student of the class: the name of their folder, and what a school's
// platform knows them by (an e-mail address, an ID number), when given.
struct named_student {
    std::string name, identifier;
};

// A line of the file of names: the name, then after a semicolon what the
// school's platform knows the student by, as a spreadsheet of the class
// exports it ("Zoé Martin;zoe.martin@example.org").
named_student named_on(const std::string& line) {
    const auto trimmed = [](std::string_view text) {
        const auto first = text.find_first_not_of(" \t");
        if (first == std::string_view::npos) return std::string();
        return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
    };
    const auto semicolon = line.find(';');
    if (semicolon == std::string::npos) return {line, {}};
    return {trimmed(std::string_view(line).substr(0, semicolon)),
            trimmed(std::string_view(line).substr(semicolon + 1))};
}

outcome<std::vector<named_student>> folder_names(const class_settings& group) {
    std::vector<named_student> names;
    if (!group.names) {
        // Without names, --class gave the count.
        const std::int64_t students = *group.students;
        const std::size_t width = std::max<std::size_t>(2, number(students).size());
        for (std::int64_t s = 1; s <= students; ++s) {
            std::string digits = number(s);
            names.push_back({std::string(width - digits.size(), '0') + digits, {}});
        }
        return names;
    }
    auto read = names_in(*group.names, group.students);
    if (!read.ok()) return read.error();
    std::set<std::string> seen, identifiers;
    for (std::size_t i = 0; i < read.value().size(); ++i) {
        names.push_back(named_on(read.value()[i]));
        const named_student& s = names.back();
        const auto refused = [&](std::string_view problem) {
            return failure{exit_usage, fill(problem, {shown_input(*group.names),
                                                      number(static_cast<std::int64_t>(i + 1)),
                                                      quoted(s.name), quoted(s.identifier)})};
        };
        std::optional<std::string_view> why;
        if (const auto problem = platform::portable_name_problem(s.name)) why = unfit(*problem);
        if (!why && !seen.insert(name_as_seen(s.name)).second)
            why = tr("another line gives a name that looks the same");
        if (why) {
            return failure{exit_usage,
                           fill(tr("{0} line {1}: {2} cannot name a student's folder: {3}"),
                                {shown_input(*group.names),
                                 number(static_cast<std::int64_t>(i + 1)), quoted(s.name), *why})};
        }
        // What a platform matches a grade by is one student's alone.
        if (s.identifier.empty() && read.value()[i].find(';') != std::string::npos)
            return refused(
                tr("{0} line {1}: nothing after the semicolon: write what the school's "
                   "platform knows {2} by (an e-mail address, an ID number) after it, "
                   "or leave the semicolon out"));
        if (!s.identifier.empty() && !identifiers.insert(s.identifier).second)
            return refused(tr("{0} line {1}: {3} is the identifier of another student already"));
    }
    return names;
}

std::string answers_text(const std::vector<named_student>& names,
                         const std::vector<student_exercise>& students) {
    // A CSV file, one row a student, that a spreadsheet opens; the
    // identifiers last, when the names gave some.
    const bool identified = std::any_of(
        names.begin(), names.end(), [](const named_student& s) { return !s.identifier.empty(); });
    std::string csv =
        identified
            ? csv_row({"student", "n", "e", "d", "p", "q", "phi", "lambda", "sha256", "identifier"})
            : csv_row({"student", "n", "e", "d", "p", "q", "phi", "lambda", "sha256"});
    for (std::size_t s = 0; s < students.size(); ++s) {
        const key_pair& k = students[s].key;
        const std::string n = number(k.n), e = number(k.e), d = number(k.d), p = number(k.p),
                          q = number(k.q), phi = number(k.phi), lambda = number(k.lambda);
        const std::string& name = names[s].name;
        const std::string& sha = students[s].fingerprint;
        csv += identified ? csv_row({name, n, e, d, p, q, phi, lambda, sha, names[s].identifier})
                          : csv_row({name, n, e, d, p, q, phi, lambda, sha});
    }
    return csv;
}

result write_class(const std::string& path, const std::vector<named_student>& names,
                   const std::vector<student_exercise>& students, const std::string& instructions) {
    auto started = platform::whole_folder::start(path);
    if (started.error == EEXIST) {
        return failure{exit_usage, fill(tr("{0}: exists already; cle makes a class in a new "
                                           "folder and never writes into one"),
                                        {shown_name(path)})};
    }
    if (!started.ok()) return system_failure(shown_name(path), started.error);
    platform::whole_folder& folder = started.folder;
    const auto failed = [&](const std::string& what, int error) {
        return system_failure(shown_name(platform::path_in(path, what)), error);
    };
    for (std::size_t s = 0; s < students.size(); ++s) {
        const std::string& name = names[s].name;
        if (const int error = folder.add_folder(name); error != 0) return failed(name, error);
        for (const auto& [file, bytes] :
             {std::pair<std::string, std::string>{"Etape4.bin", students[s].records},
              std::pair<std::string, std::string>{"etape3.conf", students_text(students[s].key)},
              std::pair<std::string, std::string>{std::string(instructions_name()),
                                                  instructions}}) {
            if (const int error = folder.add_file(name + "/" + file, bytes, false); error != 0)
                return failed(name + "/" + file, error);
        }
    }
    if (const int error = folder.add_file(class_answers_name, answers_text(names, students), true);
        error != 0)
        return failed(class_answers_name, error);
    if (const int error = folder.finish(); error != 0)
        return system_failure(shown_name(path), error);
    tell(cle_program.name,
         fill(tr_plural("{0} student's folder in {1}, and the answers in {2}, which only you can "
                        "read",
                        "{0} students' folders in {1}, and the answers in {2}, which only you "
                        "can read",
                        students.size()),
              {number(static_cast<std::int64_t>(students.size())),
               shown_name(platform::path_in(path, "")),
               shown_name(platform::path_in(path, class_answers_name))}));
    return done{};
}

}  // namespace

result make_class_folder(const cle_settings& settings) {
    const class_settings& group = *settings.group;
    const auto names = folder_names(group);
    if (!names.ok()) return names.error();
    // The teacher's own text, as it is, or cle's.
    const outcome<std::string> instructions =
        group.instructions ? whole_text(*group.instructions) : instructions_text();
    if (!instructions.ok()) return instructions.error();
    const std::size_t students = names.value().size();
    std::vector<std::string> texts;
    if (group.texts) {
        auto read = texts_for(*group.texts, students);
        if (!read.ok()) return read.error();
        texts = std::move(read.value());
    } else {
        auto read = whole_text(*group.text);
        if (!read.ok()) return read.error();
        texts.push_back(std::move(read.value()));
    }
    const class_request request{
        .students = students,
        .texts = texts,
        .bits = static_cast<int>(settings.bits.value_or(random_bits_default)),
        .e = settings.e,
        .modulo = settings.modulo,
        .traps = group.traps};
    // The whole class is made in memory first: the folder is written quickly.
    platform::system_random system;
    std::optional<seeded_random> seeded;
    if (group.seed) seeded.emplace(*group.seed);
    const class_made made =
        seeded ? make_class(request, std::ref(*seeded)) : make_class(request, std::ref(system));
    if (!made.ok()) return refused(made.error(), system.error());
    return write_class(*settings.output, names.value(), made.value(), instructions.value());
}

}  // namespace etape3
