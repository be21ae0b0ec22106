#include "checking.hpp"

#include <algorithm>

#include "copy_check.hpp"
#include "copy_encoding.hpp"
#include "descriptors.hpp"
#include "files.hpp"
#include "input_file.hpp"
#include "messages.hpp"
#include "mistakes.hpp"
#include "paths.hpp"
#include "school_tools.hpp"

namespace etape3 {

std::vector<std::string> names_handed_in(const std::string& folder) {
    std::vector<std::string> names;
    for (std::string& name : platform::names_in_folder(folder))
        if (!name.starts_with('.')) names.push_back(std::move(name));
    std::sort(names.begin(), names.end());
    return names;
}

std::string shown_names(const std::vector<std::string>& names) {
    std::string shown;
    for (const std::string& name : names)
        shown += (shown.empty() ? "" : ", ") + shown_name(name);
    return shown;
}

copy_report check_one(const corrige_settings& settings, const std::string& name,
                      const std::string& shown, bool regular_only) {
    const auto unreadable = [&](const std::string& message) {
        return etape3::unreadable(name, shown, message);
    };
    const auto input = input_file::open(settings.input);
    if (!input.ok()) return unreadable(input.error().message);
    // A copy handed in as a folder (copies/Léa/sortie.txt) is its one file.
    std::string file = name;
    if (!is_standard_stream(name) && platform::is_folder(name)) {
        const std::vector<std::string> inside = names_handed_in(name);
        if (inside.empty())
            return unreadable(fill(tr("{0}: an empty folder, not a copy"), {shown_name(name)}));
        if (inside.size() > 1) {
            return unreadable(fill(tr("{0}: a folder of several files ({1}), not a copy: name "
                                      "the copy itself"),
                                   {shown_name(name), shown_names(inside)}));
        }
        file = platform::path_in(name, inside.front());
    }
    // What a link names is not what the student handed in, and may be
    // anyone's file, whose first line the report would show.
    if (regular_only) {
        const std::string& linked = platform::is_symbolic_link(name) ? name : file;
        if (platform::is_symbolic_link(linked)) {
            return unreadable(
                fill(tr("{0}: a link, not a copy: corrige checks what a student handed in"),
                     {shown_name(linked)}));
        }
    }
    const auto copy = regular_only ? input_file::open_regular(file) : input_file::open(file);
    if (!copy.ok()) return unreadable(copy.error().message);
    descriptor_source records(input.value().fd());
    descriptor_source saved(copy.value().fd());
    decoding_source received(saved);
    const copy_check checked = check_copy(records, settings.k, received);
    if (checked.input_error != 0)
        return unreadable(system_failure(input.value().shown(), checked.input_error).message);
    if (checked.copy_error != 0)
        return unreadable(system_failure(copy.value().shown(), checked.copy_error).message);
    const diagnosis found =
        checked.verdict == copy_verdict::same
            ? diagnosis{}
            : diagnose(checked, settings.k.n().value(), settings.k.d(), settings.e);
    copy_report r = report_of(
        name, shown, checked, checked.verdict == copy_verdict::same ? nullptr : &found,
        received.encoding(), program_language::c, report_subject::copy, settings.hide_expected);
    // A copy is the output of the exercise's file.
    r.input = "exercise";
    return r;
}

std::vector<copy_report> in_order(const corrige_settings& settings, std::size_t count,
                                  const std::function<copy_report(std::size_t)>& one,
                                  output_buffer& out) {
    struct shown {
        copy_report report;
        std::string text;
    };
    std::vector<copy_report> reports;
    for (shown& s : in_order_of<shown>(
             count, settings.jobs,
             [&](std::size_t i) {
                 copy_report r = one(i);
                 std::string text = shown_report(settings, r);
                 return shown{std::move(r), std::move(text)};
             },
             out))
        reports.push_back(std::move(s.report));
    return reports;
}

}  // namespace etape3
