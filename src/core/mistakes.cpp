#include "mistakes.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <tuple>

#include "line_alignment.hpp"
#include "mistake_variants.hpp"

namespace etape3 {

using namespace variants;

namespace {

constexpr std::array<std::string_view, mistake_count> ids = {"bom",
                                                             "utf-16",
                                                             "square-first",
                                                             "values-before-step",
                                                             "result-starts-at-base",
                                                             "left-to-right",
                                                             "loop-ends-early",
                                                             "loop-runs-past-end",
                                                             "no-reduction",
                                                             "int32-products",
                                                             "no-64-bit-wrap",
                                                             "base-reduced-first",
                                                             "line-format",
                                                             "byte-before-trace",
                                                             "no-trace",
                                                             "crlf",
                                                             "newline-after-byte",
                                                             "byte-as-number",
                                                             "byte-as-utf8",
                                                             "big-endian",
                                                             "short-records",
                                                             "text-mode-input",
                                                             "last-record-twice",
                                                             "wrong-key",
                                                             "extra-output",
                                                             "waits-for-input",
                                                             "too-slow",
                                                             "does-not-compile",
                                                             "truncated",
                                                             "unknown"};

struct candidate {
    variant v;
    alignment a;
};

// A variant that reproduces the copy to its end, where it stops, explains
// more than one that leaves the copy cut short: a reading in text mode that
// stops at 0x1A, say, rather than a program that stopped. A copy with
// nothing in it at all is cut short, whatever variant writes nothing too.
bool better(const candidate& x, const candidate& y, bool copy_written) {
    const auto score = [&](const candidate& c) {
        return std::tuple(c.a.lines, c.a.exact, (copy_written || c.a.lines > 0) && !c.a.truncated,
                          -static_cast<std::int64_t>(c.a.extra + c.a.wrong), -c.v.changes());
    };
    return score(x) > score(y);
}

}  // namespace

std::string_view mistake_id(mistake m) {
    return ids[static_cast<std::size_t>(m)];
}

std::optional<mistake> mistake_named(std::string_view id) {
    const auto found = std::find(ids.begin(), ids.end(), id);
    if (found == ids.end()) return std::nullopt;
    return static_cast<mistake>(found - ids.begin());
}

diagnosis diagnose(const diagnosis_input& in) {
    const std::vector<copy_line> copy = lines_of(in.copy);
    std::size_t longest = 0;
    for (const copy_line& line : copy)
        longest = std::max(longest, line.text.size());
    const key_numbers key{in.n, in.d, in.e, copy.size() + 1, longest + 1};
    line_matcher matcher;
    std::vector<std::int64_t> records[std::size(readings)];
    for (std::size_t r = 0; r < std::size(readings); ++r)
        records[r] = read_records(readings[r], in.input, in.input_complete);

    const auto evaluate = [&](const variant& v) {
        variant_output out(v, key, records[static_cast<std::size_t>(v.read)]);
        const bool loose =
            v.compute == computing::left_to_right || v.compute == computing::left_to_right_halving;
        const auto resultat_at = static_cast<std::size_t>(
            std::find(std::begin(orders[v.order]), std::end(orders[v.order]), 2) -
            std::begin(orders[v.order]));
        return candidate{
            v, align(out, copy, in.copy_complete, in.input_complete, loose, resultat_at, matcher)};
    };

    candidate best = evaluate(variant{});
    for (const reading read : readings) {
        // A reading that gives the same records as the right one explains
        // nothing more, and loses to it for its change.
        const auto r = static_cast<std::size_t>(read);
        if (read != reading::normal && records[r] == records[0]) continue;
        for (const computing compute : computings)
            for (const byte_form form : forms)
                for (const separator after : separators)
                    for (const bool crlf : {false, true})
                        for (unsigned char order = 0; order < std::size(orders); ++order)
                            for (const layout lay : layouts) {
                                const variant v{read, compute, form, after, crlf, order, lay};
                                // Without a trace, the order of its fields is nothing.
                                if (lay == layout::byte_only && order != 0) continue;
                                if (v.changes() == 0 || v.changes() > changes_max) continue;
                                if (const candidate c = evaluate(v);
                                    better(c, best, in.copy_before))
                                    best = c;
                            }
    }

    diagnosis found;
    found.mistakes = best.v.mistakes();
    const alignment& a = best.a;
    if (a.reworded > 0) found.mistakes.push_back(mistake::line_format);
    if (a.extra > 0 || a.extra_after) found.mistakes.push_back(mistake::extra_output);
    if (a.truncated) found.mistakes.push_back(mistake::truncated);
    std::sort(found.mistakes.begin(), found.mistakes.end());
    found.mistakes.erase(std::unique(found.mistakes.begin(), found.mistakes.end()),
                         found.mistakes.end());
    if (found.mistakes.empty()) found.mistakes.push_back(mistake::unknown);
    found.whole = a.whole;
    found.lines = a.lines;
    return found;
}

diagnosis diagnose(const copy_check& checked, std::int64_t n, std::int64_t d,
                   std::optional<std::int64_t> e) {
    // Lines enough after the difference to tell the mistakes apart.
    constexpr std::uint64_t margin = std::uint64_t{16} << 10;
    const difference_window& start = checked.from_start;
    const bool early = start.copy_complete || checked.at.offset + margin <= start.copy.size();
    const difference_window& window = early ? start : checked.after;
    return diagnose({.n = n,
                     .d = d,
                     .e = e,
                     .input = window.input,
                     .input_complete = window.input_complete,
                     .copy = window.copy,
                     .copy_complete = window.copy_complete,
                     .copy_before = window.first_line > 1});
}

}  // namespace etape3
