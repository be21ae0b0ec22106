#include "grading.hpp"

#include <algorithm>
#include <array>

#include "input_file.hpp"
#include "messages.hpp"
#include "option.hpp"
#include "settings.hpp"

namespace etape3 {

namespace {

constexpr points points_max = 100000;  // 1000 points

// "7", "2,5", "2.5", "-1": points with two decimals at most.
std::optional<points> parse_points(std::string_view text) {
    const bool negative = text.starts_with('-');
    if (negative) text.remove_prefix(1);
    const std::size_t mark = text.find_first_of(",.");
    const std::string_view whole = text.substr(0, mark);
    const std::string_view decimals =
        mark == std::string_view::npos ? std::string_view() : text.substr(mark + 1);
    const auto digits = [](std::string_view d) {
        return d.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (whole.empty() || whole.size() > 6 || !digits(whole) || decimals.size() > 2 ||
        !digits(decimals) || (mark != std::string_view::npos && decimals.empty()))
        return std::nullopt;
    points p = 0;
    for (const char c : whole)
        p = p * 10 + (c - '0');
    p *= 100;
    if (!decimals.empty())
        p += (decimals[0] - '0') * 10 + (decimals.size() > 1 ? decimals[1] - '0' : 0);
    return negative ? -p : p;
}

// The settings of a scale: its maximum and rounding, each input's points,
// the rules for what could not run, and the mistakes a teacher may price.
struct scale_settings {
    std::vector<option> table;
    std::vector<const option*> pointers;
    program_spec program;
};

bool priceable(mistake m) {
    return m != mistake::does_not_compile && m != mistake::unknown;
}

const scale_settings& scale_table() {
    static const scale_settings made = [] {
        scale_settings s;
        const auto add = [&](std::string_view name) {
            s.table.push_back({.name = name,
                               .kind = value_kind::text,
                               .on_command_line = false,
                               .in_settings_file = true});
        };
        add("out-of");
        add("rounding");
        // Names that outlive the table: those of the default scale.
        static const grading_scale defaults;
        for (const auto& [input, p] : defaults.inputs)
            add(input);
        add("no-program");
        add("does-not-compile");
        for (std::size_t i = 0; i < mistake_count; ++i)
            if (priceable(static_cast<mistake>(i))) add(mistake_id(static_cast<mistake>(i)));
        for (const option& o : s.table)
            s.pointers.push_back(&o);
        s.program = {.name = "corrige", .usage = nullptr, .options = s.pointers};
        return s;
    }();
    return made;
}

failure not_usable_points(const given_value& g, std::string_view why) {
    return failure{exit_usage, fill(tr("{0}: {1} = {2} is not usable: {3}"),
                                    {g.origin, g.what->name, std::get<std::string>(g.value), why})};
}

}  // namespace

outcome<grading_scale> read_scale(const std::string& path) {
    // A scale that cannot be read is a bad setting: nothing is checked.
    const auto file = input_file::open(path);
    if (!file.ok()) return failure{exit_usage, file.error().message};
    const auto bytes = file.value().read_whole(settings_file_max + 1);
    if (!bytes.ok()) return failure{exit_usage, bytes.error().message};
    const auto given = settings_in_bytes(scale_table().program, bytes.value(), path);
    if (!given.ok()) return given.error();
    grading_scale scale;
    std::optional<const given_value*> no_program, not_compiled, rounding;
    for (const given_value& g : given.value()) {
        const std::string_view name = g.what->name;
        const auto p = parse_points(std::get<std::string>(g.value));
        if (!p) {
            return not_usable_points(
                g, tr("points are a number such as 4 or 2,5, with two decimals at most"));
        }
        if (name == "out-of") {
            if (*p < 100 || *p > points_max)
                return not_usable_points(g, tr("a grade is out of a number from 1 to 1000"));
            scale.out_of = *p;
        } else if (name == "rounding") {
            rounding = &g;
            scale.rounding = *p;
        } else if (name == "no-program") {
            no_program = &g;
            scale.no_program = *p;
        } else if (name == "does-not-compile") {
            not_compiled = &g;
            scale.does_not_compile = *p;
        } else if (const auto m = mistake_named(name)) {
            if (*p > 0 || *p < -points_max) {
                return not_usable_points(g, tr("a mistake's points are what a student loses for "
                                               "it, written negative, such as -1"));
            }
            scale.lost.emplace_back(*m, *p);
        } else {
            const auto input = std::find_if(scale.inputs.begin(), scale.inputs.end(),
                                            [&](const auto& entry) { return entry.first == name; });
            if (*p < 0 || *p > points_max)
                return not_usable_points(g, tr("an input's points are from 0 to 1000"));
            if (name == "exercise" && *p == 0) {
                return not_usable_points(g, tr("the exercise's file is worth more than 0 points, "
                                               "since a copy is graded on it alone"));
            }
            input->second = *p;
        }
    }
    // Checked once out-of is known, wherever its line is.
    for (const auto& [g, value] : {std::pair{no_program, scale.no_program},
                                   std::pair{not_compiled, scale.does_not_compile}}) {
        if (g && (value < 0 || value > scale.out_of))
            return not_usable_points(**g, tr("a grade is from 0 to the scale's out-of"));
    }
    if (rounding && (scale.rounding < 1 || scale.rounding > scale.out_of)) {
        return not_usable_points(**rounding, tr("grades are rounded to a multiple of a number "
                                                "from 0,01 to the scale's out-of, such as 0,5"));
    }
    return scale;
}

namespace {

// The points of a run of p points whose mistakes are forgiven: all of
// them, unless its output stops early, then in proportion to its records
// right (none, when the input's records are not known).
points share_right(const copy_report& r, points p) {
    const bool stops_early =
        r.line > 0 && std::any_of(r.mistakes.begin(), r.mistakes.end(), [](mistake m) {
            return m == mistake::truncated || m == mistake::too_slow ||
                   m == mistake::waits_for_input;
        });
    if (!stops_early) return p;
    if (r.input_records == 0) return 0;
    std::uint64_t right = std::min(r.records_right, r.input_records), all = r.input_records;
    // p times right fits in 64 bits: a scale's points have six digits at most.
    while (all > (std::uint64_t{1} << 32)) {
        right >>= 1;
        all >>= 1;
    }
    return static_cast<points>(static_cast<std::uint64_t>(p) * right / all);
}

}  // namespace

student_grade grade_of(const grading_scale& scale, const std::vector<const copy_report*>& runs) {
    student_grade graded;
    if (runs.empty()) return graded.grade = scale.no_program, graded;
    const copy_report& first = *runs.front();
    // What was handed in ran on nothing: its one report is worth the rule.
    for (const auto& [reason, rule] : {std::pair{"does-not-compile", scale.does_not_compile},
                                       std::pair{"not-executable", scale.no_program}}) {
        if (runs.size() == 1 && first.reason == reason) {
            graded.grade = rule;
            graded.runs = {{rule, scale.out_of}};
            return graded;
        }
    }
    // What corrige could not check gets no grade of its making.
    if (std::any_of(runs.begin(), runs.end(),
                    [](const copy_report* r) { return r->is == copy_report::verdict::unreadable; }))
        return graded;
    const auto price = [&](mistake m) -> std::optional<points> {
        for (const auto& [priced, p] : scale.lost)
            if (priced == m) return p;
        return std::nullopt;
    };
    const auto worth = [&](const copy_report& r) {
        // A copy is the exercise's file; the view never of a temporary string.
        const std::string_view input =
            r.input.empty() ? std::string_view("exercise") : std::string_view(r.input);
        for (const auto& [name, p] : scale.inputs)
            if (name == input) return p;
        return points{0};
    };
    points possible = 0;
    std::vector<points> earned_of_run;
    for (const copy_report* r : runs) {
        const points p = worth(*r);
        possible += p;
        const bool all_priced = !r->mistakes.empty() && r->copied_from.empty() &&
                                std::all_of(r->mistakes.begin(), r->mistakes.end(),
                                            [&](mistake m) { return price(m).has_value(); });
        // Forgiving an output that stops early forgives where it stops, not
        // what it leaves out: the input earns the share of its records that
        // are right, and with none right it is not forgiven at all.
        const points forgiven = all_priced ? share_right(*r, p) : 0;
        const bool correct = r->is == copy_report::verdict::correct;
        earned_of_run.push_back(correct ? p : forgiven);
    }
    // A program that writes nothing is right on the empty file alone: that
    // input's points go with a program that writes something elsewhere.
    const auto is_empty_file = [](const copy_report* r) { return r->input == "empty-file"; };
    const bool writes = std::any_of(runs.begin(), runs.end(), [&](const copy_report* r) {
        return !is_empty_file(r) && !r->output_empty;
    });
    points earned = 0;
    std::vector<mistake> priced;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (!writes && is_empty_file(runs[i])) earned_of_run[i] = 0;
        earned += earned_of_run[i];
        // A wrong run that earns is forgiven, and loses the price of its mistakes.
        if (runs[i]->is == copy_report::verdict::correct || earned_of_run[i] == 0) continue;
        for (const mistake m : runs[i]->mistakes)
            if (std::find(priced.begin(), priced.end(), m) == priced.end()) priced.push_back(m);
    }
    if (possible == 0) possible = 1, earned = earned == 0 ? 0 : 1;
    points lost = 0;
    for (const mistake m : priced)
        lost += *price(m);
    // out_of * earned / possible, less what was lost, to the nearest
    // multiple of the rounding, halves up, between 0 and out_of.
    const std::int64_t top = scale.out_of * possible;
    const std::int64_t exact =
        std::clamp(scale.out_of * earned + lost * possible, std::int64_t{0}, top);
    const std::int64_t step = possible * scale.rounding;
    graded.grade = std::min(scale.out_of, (2 * exact + step) / (2 * step) * scale.rounding);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const auto scaled = [&](points p) {
            return (2 * scale.out_of * p + possible) / (2 * possible);
        };
        graded.runs.emplace_back(scaled(earned_of_run[i]), scaled(worth(*runs[i])));
    }
    return graded;
}

std::string points_text(points p, char decimal_mark) {
    std::string text = std::to_string(p / 100);
    const points cents = p % 100;
    if (cents != 0) {
        text += decimal_mark;
        text += static_cast<char>('0' + cents / 10);
        if (cents % 10 != 0) text += static_cast<char>('0' + cents % 10);
    }
    return text;
}

}  // namespace etape3
