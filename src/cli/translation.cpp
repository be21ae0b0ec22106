#include "translation.hpp"

#include <algorithm>
#include <string>

namespace etape3 {

namespace {

std::span<const translation> current;
plural_rule current_rule = nullptr;

const translation* find(std::string_view english) {
    const auto found = std::lower_bound(
        current.begin(), current.end(), english,
        [](const translation& t, std::string_view text) { return t.english < text; });
    return found != current.end() && found->english == english ? &*found : nullptr;
}

}  // namespace

void use_catalogue(std::span<const translation> catalogue, plural_rule rule) {
    current = catalogue;
    current_rule = rule;
}

std::string_view tr(std::string_view english) {
    const translation* found = find(english);
    return found != nullptr ? found->translated : english;
}

namespace {

// The form of `found` for a count, or English's when it is not translated.
std::string_view form_for(const translation* found, std::string_view singular,
                          std::string_view plural, std::uint64_t count) {
    if (found == nullptr || current_rule == nullptr) return count == 1 ? singular : plural;
    return current_rule(count) == 0 || found->translated_plural.empty() ? found->translated
                                                                        : found->translated_plural;
}

// A catalogue keys a text of a context by the context, the byte 4, then
// the text.
const translation* find_in(std::string_view context, std::string_view english) {
    std::string key(context);
    key += '\x04';
    key += english;
    return find(key);
}

}  // namespace

std::string_view tr_plural(std::string_view singular, std::string_view plural,
                           std::uint64_t count) {
    return form_for(find(singular), singular, plural, count);
}

std::string_view tr_in(std::string_view context, std::string_view english) {
    const translation* found = find_in(context, english);
    return found != nullptr ? found->translated : english;
}

std::string_view tr_plural_in(std::string_view context, std::string_view singular,
                              std::string_view plural, std::uint64_t count) {
    return form_for(find_in(context, singular), singular, plural, count);
}

}  // namespace etape3
