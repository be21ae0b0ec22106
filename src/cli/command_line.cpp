#include "command_line.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "messages.hpp"

namespace etape3 {

namespace {

failure usage_error(const program_spec& program, const std::string& problem) {
    return {exit_usage,
            fill(tr("{0}\nTry '{1} --help' for more information."), {problem, program.name})};
}

// Why an option that `program` does not take is refused, when another
// program of the family takes it: the first one that does, with what the
// option is for when its table says (a student's etape3 -e, a teacher's
// chiffre -d).
std::optional<failure> other_programs(const program_spec& program, program_family family,
                                      char letter, std::string_view long_name,
                                      const std::string& shown) {
    for (const program_spec* other : family) {
        if (other->name == program.name) continue;
        for (const option* o : other->options) {
            if (!o->on_command_line) continue;
            if ((letter == 0 || o->letter != letter) &&
                (long_name.empty() || o->long_name != long_name))
                continue;
            if (o->purpose.empty())
                return usage_error(program, fill(tr("unknown option {0}: {1} takes it, not {2}"),
                                                 {shown, other->name, program.name}));
            return usage_error(program, fill(tr("unknown option {0}: {1} takes it ({2}), not {3}"),
                                             {shown, other->name, tr(o->purpose), program.name}));
        }
    }
    return std::nullopt;
}

// What a long option names: an option of the table, or --help or --version.
struct long_option {
    std::string_view name;
    const option* o = nullptr;  // null for --help and --version
};

std::vector<long_option> long_options(const program_spec& program) {
    std::vector<long_option> all;
    for (const option* o : program.options) {
        if (o->on_command_line && !o->long_name.empty()) all.push_back({o->long_name, o});
    }
    all.push_back({"help"});
    all.push_back({"version"});
    return all;
}

// Edits (insertions, deletions, substitutions, swaps of neighbours) that
// turn a into b: a typing slip is one or two.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// The long option that `typed` (without its dashes) names: itself, or the
// one that it abbreviates; else why none.
outcome<long_option> find_long(const program_spec& program, program_family family,
                               std::string_view typed) {
    const auto all = long_options(program);
    std::vector<long_option> starting;
    for (const long_option& l : all) {
        if (l.name == typed) return l;
        if (!typed.empty() && l.name.starts_with(typed)) starting.push_back(l);
    }
    if (starting.size() == 1) return starting.front();
    const std::string shown = quoted("--" + std::string(typed));
    if (starting.empty()) {
        if (auto refused = other_programs(program, family, 0, typed, shown)) return *refused;
    }
    if (starting.size() > 1) {
        std::string candidates;
        for (const long_option& l : starting) {
            if (!candidates.empty()) candidates += ", ";
            candidates += in_quotes("--" + std::string(l.name));
        }
        return usage_error(
            program, fill(tr("option {0} is ambiguous; it could be {1}"), {shown, candidates}));
    }
    const auto nearest =
        std::min_element(all.begin(), all.end(), [&](const auto& a, const auto& b) {
            return edit_distance(typed, a.name) < edit_distance(typed, b.name);
        });
    if (edit_distance(typed, nearest->name) <= 2 && typed.size() > 2) {
        return usage_error(
            program, fill(tr("unknown option {0}; did you mean '--{1}'?"), {shown, nearest->name}));
    }
    return usage_error(program, fill(tr("unknown option {0}"), {shown}));
}

const option* find_short(const program_spec& program, char letter) {
    const auto found = std::find_if(
        program.options.begin(), program.options.end(),
        [letter](const option* o) { return o->on_command_line && o->letter == letter; });
    return found == program.options.end() ? nullptr : *found;
}

class parser {
  public:
    parser(const program_spec& program, program_family family, std::span<const std::string> args)
        : program_(program), family_(family), args_(args) {}

    outcome<command_line> parse() {
        bool options_ended = false;
        for (next_ = 0; next_ < args_.size();) {
            const std::string_view arg = args_[next_++];
            if (!options_ended && arg == "--") {
                options_ended = true;
            } else if (options_ended || arg == "-" || !arg.starts_with("-")) {
                if (parsed_.operands.size() >= program_.operands_max)
                    return usage_error(program_,
                                       fill(tr("unexpected argument {0}"), {quoted(arg)}));
                parsed_.operands.emplace_back(arg);
                options_ended =
                    options_ended ||
                    std::any_of(parsed_.options.begin(), parsed_.options.end(),
                                [](const given_value& g) { return g.what->operand_ends_options; });
            } else if (auto done = arg.starts_with("--") ? long_form(arg) : short_forms(arg);
                       !done.ok()) {
                return done.error();
            }
            if (parsed_.what != command_line::request::run) break;
        }
        return std::move(parsed_);
    }

  private:
    // --name, --name=value or --name value, name perhaps abbreviated.
    result long_form(std::string_view arg) {
        const auto equals = arg.find('=');
        const std::string_view typed =
            arg.substr(2, equals == std::string_view::npos ? arg.npos : equals - 2);
        std::optional<std::string_view> value;
        if (equals != std::string_view::npos) value = arg.substr(equals + 1);
        const auto found = find_long(program_, family_, typed);
        if (!found.ok()) return found.error();
        const std::string shown = "--" + std::string(found.value().name);
        return take(found.value().o, found.value().name == "help", shown, value);
    }

    // -q, -n VALUE, -nVALUE, and flags bundled before one of them: -qn VALUE.
    result short_forms(std::string_view arg) {
        for (std::size_t at = 1; at < arg.size(); ++at) {
            const char letter = arg[at];
            const std::string shown = std::string("-") + letter;
            const option* o = find_short(program_, letter);
            if (o == nullptr && letter != 'h') {
                if (auto refused = other_programs(program_, family_, letter, {}, quoted(shown)))
                    return *refused;
                return usage_error(program_, fill(tr("unknown option {0}"), {quoted(shown)}));
            }
            if (o == nullptr || o->kind == value_kind::flag) {
                if (auto taken = take(o, true, shown, std::nullopt); !taken.ok()) return taken;
                if (parsed_.what != command_line::request::run) return done{};
                continue;
            }
            const std::string_view rest = arg.substr(at + 1);
            return take(o, false, shown, rest.empty() ? std::nullopt : std::optional(rest));
        }
        return done{};
    }

    // Takes option o (null for --help, when `help`, or --version) as typed
    // `shown`, with its value when one was attached.
    result take(const option* o, bool help, const std::string& shown,
                std::optional<std::string_view> value) {
        if (o == nullptr || o->kind == value_kind::flag) {
            if (value) return usage_error(program_, fill(tr("option {0} takes no value"), {shown}));
            if (o == nullptr) {
                parsed_.what = help ? command_line::request::help : command_line::request::version;
                return done{};
            }
            parsed_.options.push_back({o, true, fill(tr("option {0}"), {shown})});
            return done{};
        }
        std::string left_out;  // the value of an optional one left out
        if (!value && o->value_optional) {
            left_out = std::to_string(o->min);
            value = left_out;
        }
        if (!value) {
            if (next_ >= args_.size())
                return usage_error(program_, fill(tr("option {0} needs a value"), {shown}));
            value = args_[next_++];
        }
        const bool twice = std::any_of(parsed_.options.begin(), parsed_.options.end(),
                                       [o](const given_value& g) { return g.what == o; });
        if (twice) {
            return usage_error(program_, o->names_settings_file
                                             ? std::string(tr("the settings file is given twice"))
                                             : fill(tr("option {0} is given twice"), {shown}));
        }
        auto read = read_value(*o, *value, fill(tr("option {0}"), {shown}),
                               fill(tr("the value of option {0}"), {shown}));
        if (!read.ok()) return read.error();
        parsed_.options.push_back(std::move(read.value()));
        return done{};
    }

    const program_spec& program_;
    program_family family_;
    std::span<const std::string> args_;
    std::size_t next_ = 0;
    command_line parsed_;
};

}  // namespace

outcome<command_line> parse_command_line(const program_spec& program,
                                         std::span<const std::string> args, program_family family) {
    return parser(program, family, args).parse();
}

}  // namespace etape3
