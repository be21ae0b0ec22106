#include "translation.hpp"

#include <algorithm>

namespace etape3 {

namespace {

std::span<const translation> current;

}  // namespace

void use_catalogue(std::span<const translation> catalogue) {
    current = catalogue;
}

std::string_view tr(std::string_view english) {
    const auto found = std::lower_bound(
        current.begin(), current.end(), english,
        [](const translation& t, std::string_view text) { return t.english < text; });
    return found != current.end() && found->english == english ? found->translated : english;
}

}  // namespace etape3
