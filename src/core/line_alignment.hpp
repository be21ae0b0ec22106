// A student's copy held line by line against a variant's output: where
// they agree, where the copy rewords a line or holds lines of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mistake_variants.hpp"

namespace etape3::variants {

// A line of the copy, and whether a line feed ends it.
struct copy_line {
    std::string_view text;
    bool line_feed;
};

// The copy's lines.
std::vector<copy_line> lines_of(std::string_view copy);

// The numbers of a text, each with its sign, in order.
void numbers_of(std::string_view text, std::vector<std::string_view>& out);

// A text without its blanks and carriage returns.
std::string without_blanks(std::string_view text);

enum class likeness { none, numbers, exact };

class line_matcher {
  public:
    // How far a copy's line looks like a variant's: the same bytes, or the
    // same byte at its start and the same numbers after it. A loose variant
    // only needs as many numbers and the same resultat.
    likeness compare(const output_line& wanted, const copy_line& got, bool loose,
                     std::size_t resultat_at) {
        if (wanted.line_feed == got.line_feed && wanted.text == got.text) return likeness::exact;
        const std::string_view start = std::string_view(wanted.text).substr(0, wanted.prefix);
        if (!got.text.starts_with(start)) return likeness::none;
        const std::string_view rest = std::string_view(wanted.text).substr(wanted.prefix);
        const std::string_view got_rest = got.text.substr(wanted.prefix);
        numbers_of(rest, wanted_);
        numbers_of(got_rest, got_);
        if (wanted_.empty()) {
            return got_.empty() && without_blanks(rest) == without_blanks(got_rest)
                       ? likeness::numbers
                       : likeness::none;
        }
        if (loose) {
            return wanted_.size() == got_.size() && resultat_at < got_.size() &&
                           wanted_[resultat_at] == got_[resultat_at]
                       ? likeness::numbers
                       : likeness::none;
        }
        return wanted_ == got_ ? likeness::numbers : likeness::none;
    }

  private:
    std::vector<std::string_view> wanted_, got_;
};

struct alignment {
    std::uint64_t lines = 0, exact = 0, extra = 0;
    std::uint64_t reworded = 0;  // lines whose numbers alone are the variant's
    std::uint64_t wrong = 0;     // single lines that none of its own explains
    bool truncated = false, extra_after = false, whole = false;
};

// How many of the copy's lines, from the start, the variant's output
// reproduces, allowing a few lines of its own between them.
alignment align(variant_output& out, const std::vector<copy_line>& copy, bool copy_complete,
                bool input_complete, bool loose, std::size_t resultat_at, line_matcher& matcher);

}  // namespace etape3::variants
