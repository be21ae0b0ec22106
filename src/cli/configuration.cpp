#include "configuration.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "messages.hpp"
#include "settings.hpp"

namespace etape3 {

namespace {

// Why an integer given for o is not usable, when it is out of o's range.
std::optional<failure> out_of_range(const given_value& g) {
    const std::int64_t* v = std::get_if<std::int64_t>(&g.value);
    if (v == nullptr || (*v >= g.what->min && *v <= g.what->max)) return std::nullopt;
    return failure{exit_usage, not_usable(*g.what, std::to_string(*v), g.origin)};
}

// What the folder suggests when the default settings file is not there: a
// file named like it with a second ending that Windows hides
// (etape3.conf.txt), or other settings files (eleves.conf, k.conf).
std::string folder_hint(const folder_names& nearby) {
    if (!nearby) return {};
    std::vector<std::string> near, others;
    for (const std::string& name : nearby()) {
        if (name.starts_with(std::string(default_settings_file) + ".")) {
            near.push_back(name);
        } else if (name.size() > 5 && name.ends_with(".conf")) {
            others.push_back(name);
        }
    }
    std::sort(near.begin(), near.end());
    std::sort(others.begin(), others.end());
    if (!near.empty()) {
        return fill(tr("; {0} is here, most likely the settings file saved with a second ending "
                       "that Windows hides: rename it {1}"),
                    {shown_name(near.front()), default_settings_file});
    }
    if (others.empty()) return {};
    constexpr std::size_t shown_most = 5;
    std::string list;
    for (std::size_t i = 0; i < others.size() && i < shown_most; ++i)
        list += (i == 0 ? "" : ", ") + shown_name(others[i]);
    if (others.size() > shown_most) list += ", ...";
    return fill(tr("; this folder holds other settings files ({0}): give -c {1}, for instance"),
                {list, shown_name(others.front())});
}

}  // namespace

outcome<values> configure(const program_spec& program, const command_line& given_options,
                          const std::optional<std::vector<given_value>>& file,
                          std::string_view file_name, const folder_names& nearby) {
    // The command line's values, then the file's for what the command line
    // leaves out; a file that is present is valid, overridden values too.
    std::vector<given_value> merged = given_options.options;
    if (file) {
        for (const given_value& g : *file) {
            if (auto refused = out_of_range(g)) return *refused;
            const bool overridden =
                std::any_of(merged.begin(), merged.end(),
                            [&g](const given_value& m) { return m.what == g.what; });
            if (!overridden) merged.push_back(g);
        }
    }
    const values all(std::move(merged), given_options.operands);
    for (const option* required : program.options) {
        const option& o = *required;
        if (o.kind != value_kind::integer) continue;
        const given_value* g = all.find(o);
        if (g == nullptr) {
            if (!o.required) continue;
            const std::string letter(1, o.letter), min = std::to_string(o.min),
                                                   max = std::to_string(o.max);
            const std::string_view meaning = tr(o.meaning), metavar = tr(o.metavar);
            if (!o.in_settings_file) {
                return failure{exit_usage, fill(tr("{0} is missing: give -{1} {2}; {3} must be "
                                                   "from {4} to {5}"),
                                                {meaning, letter, metavar, o.name, min, max})};
            }
            const std::string_view pattern =
                file ? tr("{0} is missing: give -{1} {2}, or a line '{3} = {2}' in {4}; {3} must "
                          "be from {5} to {6}")
                     : tr("{0} is missing: give -{1} {2}, or a line '{3} = {2}' in {4} (there is "
                          "no such file here); {3} must be from {5} to {6}");
            return failure{exit_usage, fill(pattern, {meaning, letter, metavar, o.name,
                                                      shown_input(file_name), min, max}) +
                                           (file ? std::string() : folder_hint(nearby))};
        }
        if (auto refused = out_of_range(*g)) return *refused;
    }
    return all;
}

}  // namespace etape3
