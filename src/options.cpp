#include "options.hpp"

#include <algorithm>
#include <utility>

#include "message_text.hpp"
#include "settings.hpp"

namespace etape3 {

namespace {

failure usage_error(const program_spec& program, const std::string& problem) {
    return {exit_usage,
            problem + "\nTry '" + std::string(program.name) + " --help' for more information."};
}

const option* find_option(const program_spec& program, std::string_view typed) {
    const auto matches = [typed](const option& o) {
        if (!o.on_command_line) return false;
        if (typed.starts_with("--")) return !o.long_name.empty() && typed.substr(2) == o.long_name;
        return o.letter != 0 && typed.size() == 2 && typed[1] == o.letter;
    };
    const auto found = std::find_if(program.options.begin(), program.options.end(), matches);
    return found == program.options.end() ? nullptr : &*found;
}

std::string range_text(const option& o) {
    return std::string(o.name) + " must be from " + std::to_string(o.min) + " to " +
           std::to_string(o.max);
}

bool has_settings_file(const program_spec& program) {
    return std::any_of(program.options.begin(), program.options.end(),
                       [](const option& o) { return o.in_settings_file; });
}

}  // namespace

std::string not_usable(const option& o, std::string_view value, std::string_view origin) {
    // The value is a sign and digits; a long one is cut like any quoted text.
    constexpr std::size_t shown_max = 40;
    const std::string shown = value.size() > shown_max
                                  ? std::string(value.substr(0, shown_max)) + "..."
                                  : std::string(value);
    const std::string allowed = !o.usable.empty()
                                    ? std::string(o.usable)
                                    : std::string(o.meaning) + " must be from " +
                                          std::to_string(o.min) + " to " + std::to_string(o.max);
    return std::string(o.name) + " = " + shown + " from " + std::string(origin) +
           " is not usable: " + allowed;
}

outcome<given> read_value(const option& o, std::string_view text, std::string origin,
                          const std::string& what) {
    if (o.kind == value_kind::text) return given{&o, std::string(text), std::move(origin)};
    std::int64_t parsed = 0;
    switch (parse_integer(text, parsed)) {
        case integer_syntax::ok:
            return given{&o, parsed, std::move(origin)};
        case integer_syntax::out_of_range:
            return failure{exit_usage, not_usable(o, text, origin)};
        case integer_syntax::not_integer:
            break;
    }
    return failure{exit_usage, what + " " + quoted(text) + " is not a decimal integer"};
}

outcome<command_line> parse_command_line(const program_spec& program,
                                         std::span<const std::string> args) {
    command_line parsed;
    bool options_ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!options_ended && arg == "--") {
            options_ended = true;
            continue;
        }
        if (options_ended || arg == "-" || !arg.starts_with("-")) {
            if (parsed.operands.size() >= program.operands_max)
                return usage_error(program, "unexpected argument " + quoted(arg));
            parsed.operands.emplace_back(arg);
            continue;
        }
        // The value of an option: glued to it ("-n5", "--config=x") or the next argument.
        std::optional<std::string_view> value;
        std::string_view typed = arg;
        if (arg.starts_with("--")) {
            if (const auto equals = arg.find('='); equals != std::string_view::npos) {
                typed = arg.substr(0, equals);
                value = arg.substr(equals + 1);
            }
        } else if (arg.size() > 2) {
            typed = arg.substr(0, 2);
            value = arg.substr(2);
        }
        const std::string shown(typed);
        const bool help = typed == "--help" || typed == "-h";
        const option* o = find_option(program, typed);
        if (help || typed == "--version" || (o != nullptr && o->kind == value_kind::flag)) {
            if (value) return usage_error(program, "option " + shown + " takes no value");
            if (help || typed == "--version") {
                parsed.what = help ? command_line::request::help : command_line::request::version;
                return parsed;
            }
            parsed.options.push_back({o, true, "option " + shown});
            continue;
        }
        if (o == nullptr) return usage_error(program, "unknown option " + quoted(typed));
        if (!value) {
            if (i + 1 >= args.size())
                return usage_error(program, "option " + shown + " needs a value");
            value = args[++i];
        }
        const bool twice = std::any_of(parsed.options.begin(), parsed.options.end(),
                                       [o](const given& g) { return g.what == o; });
        if (twice) {
            return usage_error(program, o->names_settings_file
                                            ? "the settings file is given twice"
                                            : "option " + shown + " is given twice");
        }
        auto read = read_value(*o, *value, "option " + shown, "the value of option " + shown);
        if (!read.ok()) return read.error();
        parsed.options.push_back(std::move(read.value()));
    }
    return parsed;
}

const given* values::find(std::string_view name) const {
    const auto found = std::find_if(all_.begin(), all_.end(),
                                    [name](const given& g) { return g.what->name == name; });
    return found == all_.end() ? nullptr : &*found;
}

bool values::flag(std::string_view name) const {
    return find(name) != nullptr;
}

std::optional<std::int64_t> values::integer(std::string_view name) const {
    const given* g = find(name);
    return g == nullptr ? std::nullopt : std::optional(std::get<std::int64_t>(g->value));
}

std::optional<std::string> values::text(std::string_view name) const {
    const given* g = find(name);
    return g == nullptr ? std::nullopt : std::optional(std::get<std::string>(g->value));
}

outcome<values> configure(const program_spec& program, const command_line& given_options,
                          const std::optional<std::vector<given>>& file,
                          std::string_view file_name) {
    // The command line's values, then the file's for what the command line
    // leaves out; a file that is present is valid, overridden values too.
    std::vector<given> merged = given_options.options;
    if (file) {
        for (const given& g : *file) {
            const std::int64_t* v = std::get_if<std::int64_t>(&g.value);
            if (v != nullptr && (*v < g.what->min || *v > g.what->max))
                return failure{exit_usage, not_usable(*g.what, std::to_string(*v), g.origin)};
            const bool overridden = std::any_of(merged.begin(), merged.end(),
                                                [&g](const given& m) { return m.what == g.what; });
            if (!overridden) merged.push_back(g);
        }
    }
    const values all(std::move(merged), given_options.operands);
    for (const option& o : program.options) {
        if (o.kind != value_kind::integer) continue;
        const given* g = all.find(o.name);
        if (g == nullptr) {
            if (!o.required) continue;
            std::string message = std::string(o.meaning) + " is missing: give -" +
                                  std::string(1, o.letter) + " " + std::string(o.metavar);
            if (o.in_settings_file) {
                message += ", or a line '" + std::string(o.name) + " = " + std::string(o.metavar) +
                           "' in " + shown_settings_file(file_name) +
                           (file ? "" : " (there is no such file here)");
            }
            return failure{exit_usage, message + "; " + range_text(o)};
        }
        const std::int64_t v = std::get<std::int64_t>(g->value);
        if (v < o.min || v > o.max) {
            return failure{exit_usage, not_usable(o, std::to_string(v), g->origin)};
        }
    }
    return all;
}

outcome<values> configure(const program_spec& program, const command_line& given_options) {
    if (!has_settings_file(program)) return configure(program, given_options, std::nullopt, "");
    const auto named = std::find_if(given_options.options.begin(), given_options.options.end(),
                                    [](const given& g) { return g.what->names_settings_file; });
    const bool is_named = named != given_options.options.end();
    const std::string file_name =
        is_named ? std::get<std::string>(named->value) : std::string(default_settings_file);
    const auto& operands = given_options.operands;
    if (file_name == "-" && (program.reads_standard_input ||
                             std::find(operands.begin(), operands.end(), "-") != operands.end())) {
        return failure{exit_usage,
                       "standard input cannot be both the settings file and the input: give "
                       "the settings in a file"};
    }
    auto file = read_settings_file(program, file_name, is_named);
    if (!file.ok()) return file.error();
    return configure(program, given_options, file.value(), file_name);
}

}  // namespace etape3
