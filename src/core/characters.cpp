#include "characters.hpp"

#include <algorithm>
#include <iterator>

#include "generated/visible_characters.hpp"

namespace etape3 {

bool is_visible(char32_t c) {
    const auto* end = std::end(detail::visible_ranges);
    const auto* range = std::lower_bound(
        std::begin(detail::visible_ranges), end, c,
        [](const detail::code_point_range& r, char32_t value) { return r.last < value; });
    return range != end && range->first <= c;
}

}  // namespace etape3
