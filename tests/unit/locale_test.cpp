// The language of messages and the character set of text, as pure
// functions of the environment's variables: no program started.
#include "locale.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "case_name.hpp"

namespace {

using testing_support::case_name;
using testing_support::PrintTo;

struct language_case {
    const char* name;
    std::map<std::string, std::string> variables;
    bool system_is_french = false;
    bool french;
};

const language_case language_cases[] = {
    {.name = "nothing_set", .variables = {}, .french = false},
    {.name = "nothing_set_on_a_french_system",
     .variables = {},
     .system_is_french = true,
     .french = true},
    {.name = "lang_french", .variables = {{"LANG", "fr_FR.UTF-8"}}, .french = true},
    {.name = "lang_canadian_french", .variables = {{"LANG", "fr_CA"}}, .french = true},
    {.name = "lang_bare_fr", .variables = {{"LANG", "fr"}}, .french = true},
    {.name = "lang_french_at_euro", .variables = {{"LANG", "fr@euro"}}, .french = true},
    {.name = "lang_frisian_is_not_french", .variables = {{"LANG", "fry_NL"}}, .french = false},
    {.name = "lc_all_over_lang",
     .variables = {{"LC_ALL", "en_US.UTF-8"}, {"LANG", "fr_FR.UTF-8"}},
     .french = false},
    {.name = "lc_messages_over_lang",
     .variables = {{"LC_MESSAGES", "fr_BE.UTF-8"}, {"LANG", "en_GB.UTF-8"}},
     .french = true},
    {.name = "c_locale_over_language",
     .variables = {{"LC_ALL", "C"}, {"LANGUAGE", "fr"}},
     .french = false},
    {.name = "c_utf8_locale_over_language",
     .variables = {{"LANG", "C.UTF-8"}, {"LANGUAGE", "fr"}},
     .french = false},
    {.name = "posix_locale_on_a_french_system",
     .variables = {{"LANG", "POSIX"}},
     .system_is_french = true,
     .french = false},
    {.name = "language_over_lang",
     .variables = {{"LANGUAGE", "fr:en"}, {"LANG", "en_US.UTF-8"}},
     .french = true},
    {.name = "language_first_known_entry_decides",
     .variables = {{"LANGUAGE", "de:en:fr"}, {"LANG", "fr_FR.UTF-8"}},
     .french = false},
    {.name = "language_without_french_or_english",
     .variables = {{"LANGUAGE", "de:es"}, {"LANG", "fr_FR.UTF-8"}},
     .french = true},
    {.name = "language_on_a_french_system",
     .variables = {{"LANGUAGE", "en"}},
     .system_is_french = true,
     .french = false},
};

etape3::environment_lookup lookup_in(const std::map<std::string, std::string>& variables) {
    return [&variables](const char* name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        if (found == variables.end() || found->second.empty()) return std::nullopt;
        return found->second;
    };
}

class language_chosen : public testing::TestWithParam<language_case> {};

TEST_P(language_chosen, as_gettext_chooses_it) {
    const language_case& c = GetParam();
    EXPECT_EQ(etape3::wants_french(lookup_in(c.variables), c.system_is_french), c.french);
}

INSTANTIATE_TEST_SUITE_P(cases, language_chosen, testing::ValuesIn(language_cases), case_name);

TEST(locale_encoding, follows_lc_all_then_lc_ctype_then_lang) {
    using etape3::text_encoding;
    struct row {
        const char* name;
        std::map<std::string, std::string> variables;
        text_encoding encoding;
    };
    const row rows[] = {
        {"nothing set", {}, text_encoding::ascii},
        {"LANG in UTF-8", {{"LANG", "fr_FR.UTF-8"}}, text_encoding::utf8},
        {"LANG spelt utf8", {{"LANG", "C.utf8"}}, text_encoding::utf8},
        {"LANG in Latin-1", {{"LANG", "fr_FR.ISO-8859-1"}}, text_encoding::latin1},
        {"LANG in Latin-9, spelt iso885915", {{"LANG", "fr_FR.iso885915"}}, text_encoding::latin1},
        {"LANG at euro, glibc's Latin-9", {{"LANG", "fr_FR@euro"}}, text_encoding::latin1},
        {"LANG in another set", {{"LANG", "ru_RU.KOI8-R"}}, text_encoding::ascii},
        {"LANG without a character set", {{"LANG", "fr_FR"}}, text_encoding::ascii},
        {"LANG in UTF-8 with a modifier", {{"LANG", "fr_FR.UTF-8@euro"}}, text_encoding::utf8},
        {"LC_CTYPE over LANG", {{"LC_CTYPE", "C"}, {"LANG", "fr_FR.UTF-8"}}, text_encoding::ascii},
        {"LC_ALL over LC_CTYPE",
         {{"LC_ALL", "en_US.UTF-8"}, {"LC_CTYPE", "C"}},
         text_encoding::utf8},
        {"LC_MESSAGES has no say", {{"LC_MESSAGES", "fr_FR.UTF-8"}}, text_encoding::ascii},
    };
    for (const row& r : rows)
        EXPECT_EQ(etape3::locale_encoding(lookup_in(r.variables)), r.encoding) << r.name;
}

}  // namespace
