#include "option.hpp"

#include <algorithm>
#include <charconv>
#include <utility>

#include "messages.hpp"

namespace etape3 {

integer_syntax parse_integer(std::string_view text, std::int64_t& value) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return integer_syntax::not_integer;
    }
    // from_chars takes '-' but not '+'; parsing from the sign keeps INT64_MIN.
    const char* first = text.front() == '+' ? text.data() + 1 : text.data();
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) return integer_syntax::out_of_range;
    return end == text.data() + text.size() ? integer_syntax::ok : integer_syntax::not_integer;
}

std::string not_usable(const option& o, std::string_view value, std::string_view origin) {
    // The value is a sign and digits; a long one is cut like any quoted text.
    constexpr std::size_t shown_max = 40;
    const std::string shown = value.size() > shown_max
                                  ? std::string(value.substr(0, shown_max)) + "..."
                                  : std::string(value);
    const std::string allowed =
        !o.usable.empty() ? with_limits(tr(o.usable))
                          : fill(tr("{0} must be from {1} to {2}"),
                                 {tr(o.meaning), std::to_string(o.min), std::to_string(o.max)});
    // A number of the arithmetic (n, d, e, p, q) reads as an equation,
    // n = 0; an option's value does not (worksheet = 0).
    if (o.name.size() != 1)
        return fill(tr("the value {0} of {1} is not usable: {2}"), {shown, origin, allowed});
    return fill(tr("{0} = {1} from {2} is not usable: {3}"), {o.name, shown, origin, allowed});
}

outcome<given_value> read_value(const option& o, std::string_view text, std::string origin,
                                const std::string& what) {
    if (o.kind == value_kind::text) return given_value{&o, std::string(text), std::move(origin)};
    std::int64_t parsed = 0;
    switch (parse_integer(text, parsed)) {
        case integer_syntax::ok:
            return given_value{&o, parsed, std::move(origin)};
        case integer_syntax::out_of_range:
            return failure{exit_usage, not_usable(o, text, origin)};
        case integer_syntax::not_integer:
            break;
    }
    return failure{exit_usage, fill(tr("{0} {1} is not a decimal integer"), {what, quoted(text)})};
}

const given_value* values::find(const option& o) const {
    const auto found = std::find_if(all_.begin(), all_.end(),
                                    [&o](const given_value& g) { return g.what->name == o.name; });
    return found == all_.end() ? nullptr : &*found;
}

std::optional<std::int64_t> values::integer(const option& o) const {
    const given_value* g = find(o);
    return g == nullptr ? std::nullopt : std::optional(std::get<std::int64_t>(g->value));
}

std::optional<std::string> values::text(const option& o) const {
    const given_value* g = find(o);
    return g == nullptr ? std::nullopt : std::optional(std::get<std::string>(g->value));
}

}  // namespace etape3
