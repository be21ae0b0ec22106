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

namespace etape3 {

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
        std::vector<std::string> inside;
        for (std::string& entry : platform::names_in_folder(name))
            if (!entry.starts_with('.')) inside.push_back(std::move(entry));
        std::sort(inside.begin(), inside.end());
        if (inside.empty())
            return unreadable(fill(tr("{0}: an empty folder, not a copy"), {shown_name(name)}));
        if (inside.size() > 1) {
            std::string names;
            for (const std::string& entry : inside)
                names += (names.empty() ? "" : ", ") + shown_name(entry);
            return unreadable(fill(tr("{0}: a folder of several files ({1}), not a copy: name "
                                      "the copy itself"),
                                   {shown_name(name), names}));
        }
        file = platform::path_in(name, inside.front());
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
    if (checked.verdict == copy_verdict::same)
        return report_of(name, shown, checked, nullptr, received.encoding());
    const diagnosis found = diagnose(checked, settings.k.n().value(), settings.k.d(), settings.e);
    return report_of(name, shown, checked, &found, received.encoding());
}

std::vector<copy_report> in_order(std::size_t count, unsigned jobs,
                                  const std::function<copy_report(std::size_t)>& one,
                                  output_buffer& out) {
    return in_order_of<copy_report>(count, jobs, one, out);
}

}  // namespace etape3
