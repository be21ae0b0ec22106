#include "settings.hpp"

#include <algorithm>
#include <utility>

#include "messages.hpp"
#include "unicode.hpp"

namespace etape3 {

std::string settings_lines(
    std::initializer_list<std::pair<std::string_view, std::int64_t>> settings) {
    std::string text;
    for (const auto& [name, value] : settings)
        text += std::string(name) + " = " + std::to_string(value) + "\n";
    return text;
}

namespace {

constexpr std::string_view blanks = " \t";

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The line without a comment at its end: from a # after a blank.
std::string_view without_comment(std::string_view line) {
    for (std::size_t at = line.find('#'); at != std::string_view::npos;
         at = line.find('#', at + 1)) {
        if (at > 0 && blanks.find(line[at - 1]) != std::string_view::npos)
            return trim(line.substr(0, at));
    }
    return line;
}

std::string where(std::string_view file_name, std::size_t line) {
    return fill(tr("{0} line {1}"), {shown_input(file_name), std::to_string(line)});
}

failure bad_line(std::string_view file_name, std::size_t line, std::string_view problem) {
    return {exit_usage, fill(tr("{0}: {1}"), {where(file_name, line), problem})};
}

// "n, d, e": the names a settings file may hold.
std::string setting_names(const program_spec& program) {
    std::vector<std::string_view> names;
    for (const option* o : program.options) {
        if (o->in_settings_file) names.push_back(o->name);
    }
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += ", ";
        text += names[i];
    }
    return text;
}

}  // namespace

outcome<std::vector<given_value>> parse_settings(const program_spec& program, std::string_view text,
                                                 std::string_view file_name) {
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    if (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());
    std::vector<given_value> found;
    for (std::size_t number = 1; !text.empty(); ++number) {
        const auto newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        line = trim(line);
        if (line.empty() || line.front() == '#') continue;
        line = without_comment(line);
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            return bad_line(
                file_name, number,
                fill(tr("expected a setting 'name = value', found {0}"), {quoted(line)}));
        }
        const std::string_view name = trim(line.substr(0, equals));
        const std::string_view value = trim(line.substr(equals + 1));
        const auto known = std::find_if(
            program.options.begin(), program.options.end(),
            [name](const option* o) { return o->in_settings_file && o->name == name; });
        if (known == program.options.end()) {
            return bad_line(file_name, number,
                            fill(tr("unknown setting {0} (the settings are: {1})"),
                                 {quoted(name), setting_names(program)}));
        }
        const auto first = std::find_if(found.begin(), found.end(),
                                        [&](const given_value& g) { return g.what == *known; });
        if (first != found.end()) {
            return bad_line(file_name, number,
                            fill(tr("{0} is set twice (first on {1})"), {name, first->origin}));
        }
        const std::string line_name = where(file_name, number);
        auto read = read_value(**known, value, line_name,
                               fill(tr("{0}: the value of {1}"), {line_name, name}));
        if (!read.ok()) return read.error();
        found.push_back(std::move(read.value()));
    }
    return found;
}

failure settings_file_failure(std::string_view file_name, std::string_view problem) {
    return {exit_usage, fill(tr("{0}: {1}"), {shown_input(file_name), problem})};
}

outcome<std::vector<given_value>> settings_in_bytes(const program_spec& program,
                                                    std::string_view bytes,
                                                    std::string_view file_name) {
    if (bytes.size() > settings_file_max) {
        return settings_file_failure(file_name,
                                     fill(tr("larger than {0} bytes, not a settings file"),
                                          {std::to_string(settings_file_max)}));
    }
    const auto text = text_as_utf8(bytes);
    if (!text)
        return settings_file_failure(file_name,
                                     tr("starts as UTF-16 text but is not valid UTF-16"));
    // Zero bytes are in no text: records, most likely, which every key's
    // ciphertext below 2^32 fills with them.
    if (text->find('\0') != std::string::npos) {
        return settings_file_failure(file_name,
                                     tr("this looks like a file of records, not settings: name it "
                                        "as the file to decrypt, and the settings file with -c"));
    }
    return parse_settings(program, *text, file_name);
}

}  // namespace etape3
