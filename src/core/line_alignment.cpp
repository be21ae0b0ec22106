#include "line_alignment.hpp"

namespace etape3::variants {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::vector<copy_line> lines_of(std::string_view copy) {
    std::vector<copy_line> lines;
    while (!copy.empty()) {
        const std::size_t end = copy.find('\n');
        if (end == std::string_view::npos) {
            lines.push_back({copy, false});
            break;
        }
        lines.push_back({copy.substr(0, end), true});
        copy.remove_prefix(end + 1);
    }
    return lines;
}

// The numbers of a text, each with its sign, in order.
void numbers_of(std::string_view text, std::vector<std::string_view>& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        if (!is_digit(text[i])) {
            ++i;
            continue;
        }
        std::size_t start = i;
        if (start > 0 && text[start - 1] == '-') --start;
        while (i < text.size() && is_digit(text[i]))
            ++i;
        out.push_back(text.substr(start, i - start));
    }
}

// A text without its blanks and carriage returns.
std::string without_blanks(std::string_view text) {
    std::string kept;
    for (const char c : text)
        if (c != ' ' && c != '\r' && c != '\t') kept += c;
    return kept;
}

// How many of the copy's lines, from the start, the variant's output
// reproduces, allowing a few lines of its own between them.
alignment align(variant_output& out, const std::vector<copy_line>& copy, bool copy_complete,
                bool input_complete, bool loose, std::size_t resultat_at, line_matcher& matcher) {
    constexpr std::size_t extra_lines_max = 3;
    alignment a;
    output_line kept;  // the variant's line, while the next one is looked at
    std::size_t i = 0;
    for (;;) {
        if (i == copy.size()) {
            a.whole = true;
            if (copy_complete && out.next() != nullptr) a.truncated = true;
            return a;
        }
        const output_line* wanted = out.next();
        if (wanted == nullptr) {
            if (input_complete) {
                a.extra_after = true;
                a.whole = true;
            }
            return a;
        }
        // The line that the window cuts, which nothing can be held against.
        const auto cut = [&](std::size_t j) {
            return !copy_complete && j + 1 == copy.size() && !copy[j].line_feed;
        };
        const copy_line& got = copy[i];
        const bool last = i + 1 == copy.size() && !got.line_feed;
        if (cut(i)) {
            a.whole = true;
            return a;
        }
        likeness like = matcher.compare(*wanted, got, loose, resultat_at);
        if (like == likeness::numbers && wanted->prefix == 0 && wanted->text.size() >= 8 &&
            got.text.ends_with(wanted->text) && got.line_feed == wanted->line_feed) {
            ++a.extra;  // a prompt before the line, not other words for it
            ++a.lines;
            ++i;
            continue;
        }
        if (like == likeness::none && last &&
            std::string_view(wanted->text).starts_with(got.text)) {
            ++a.lines;
            a.truncated = a.whole = true;
            return a;
        }
        if (like == likeness::none && wanted->prefix > 0 && !last &&
            got.text.starts_with(std::string_view(wanted->text).substr(0, wanted->prefix))) {
            // The byte, then lines of the copy's own, then the rest of the
            // variant's line: text to debug after each byte, say.
            const output_line rest{wanted->text.substr(wanted->prefix), 0, wanted->line_feed};
            for (std::size_t skip = 1; skip <= extra_lines_max && i + skip < copy.size(); ++skip) {
                if (cut(i + skip)) {
                    a.extra += skip;
                    a.whole = true;
                    return a;
                }
                like = matcher.compare(rest, copy[i + skip], loose, resultat_at);
                if (like != likeness::none) {
                    a.extra += skip;
                    i += skip;
                    break;
                }
            }
        }
        if (like == likeness::none) {
            // Lines of the copy's own before the variant's line: extra output.
            for (std::size_t skip = 1; skip <= extra_lines_max && i + skip < copy.size(); ++skip) {
                if (cut(i + skip)) {
                    a.extra += skip;
                    a.whole = true;
                    return a;
                }
                like = matcher.compare(*wanted, copy[i + skip], false, resultat_at);
                if (like != likeness::none) {
                    a.extra += skip;
                    i += skip;
                    break;
                }
            }
        }
        if (like == likeness::none && i + 1 < copy.size() && !last) {
            // One line wrong between right ones: counted, and the copy goes on.
            // peek() may make the next record's lines where `wanted` stands.
            kept = *wanted;
            wanted = &kept;
            const output_line* following = out.peek();
            if (following != nullptr &&
                matcher.compare(*following, copy[i + 1], false, resultat_at) != likeness::none) {
                ++a.wrong;
                ++i;
                continue;
            }
        }
        if (like == likeness::none && wanted->text.size() >= 8 &&
            got.text.ends_with(wanted->text)) {
            ++a.extra;  // text before the line, on the same line
            ++a.lines;
            ++i;
            continue;
        }
        if (like == likeness::none) return a;
        ++a.lines;
        if (like == likeness::exact) ++a.exact;
        if (like == likeness::numbers && !loose) ++a.reworded;
        ++i;
    }
}

}  // namespace etape3::variants
