#include "catalogue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "case_name.hpp"

namespace {

using testing_support::case_name;
using testing_support::PrintTo;

struct folding_case {
    const char* name;
    const char* french;
    const char* folded;
};

const folding_case folding_cases[] = {
    {.name = "accents",
     .french = "cl\u00E9, d\u00E9chiffr\u00E9, \u00E0, o\u00F9, \u00C9t\u00E9",
     .folded = "cle, dechiffre, a, ou, Ete"},
    {.name = "ligatures", .french = "c\u0153ur, \u00C6", .folded = "coeur, ?"},
    {.name = "quotes_and_spaces",
     .french = "\u00AB\u00A0oui\u202F\u00BB l\u2019a",
     .folded = "\" oui \" l'a"},
    {.name = "greek_letters_of_the_key",
     .french = "\u03C6(n), \u03BB(n)",
     .folded = "phi(n), lambda(n)"},
    {.name = "a_letter_without_a_folding", .french = "\u2124", .folded = "?"},
    {.name = "bytes_that_are_not_utf8",
     .french = "a\xFF"
               "b",
     .folded = "a?b"},
};

// Latin-1 has every letter of French but œ: only what it lacks is folded,
// and the narrow no-break space becomes its no-break space.
TEST(french_folded, to_latin1_keeps_the_accents) {
    EXPECT_EQ(
        etape3::folded("d\u00E9chiffr\u00E9\u202F: \u00AB\u202Fc\u0153ur\u202F\u00BB l\u2019a",
                       etape3::text_encoding::latin1),
        "d\xE9"
        "chiffr\xE9\xA0: \xAB\xA0"
        "coeur\xA0\xBB l'a");
}

class french_folded : public testing::TestWithParam<folding_case> {};

TEST_P(french_folded, to_ascii_reads_as_french_without_accents) {
    EXPECT_EQ(etape3::folded(GetParam().french, etape3::text_encoding::ascii), GetParam().folded);
}

INSTANTIATE_TEST_SUITE_P(cases, french_folded, testing::ValuesIn(folding_cases), case_name);

TEST(french_catalogue, folded_has_every_message_and_nothing_beyond_ascii) {
    const auto utf8 = etape3::french_catalogue(etape3::text_encoding::utf8);
    const auto ascii = etape3::french_catalogue(etape3::text_encoding::ascii);
    ASSERT_EQ(utf8.size(), ascii.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        SCOPED_TRACE(std::string(utf8[i].english));
        EXPECT_EQ(ascii[i].english, utf8[i].english);
        EXPECT_EQ(ascii[i].translated,
                  etape3::folded(utf8[i].translated, etape3::text_encoding::ascii));
        EXPECT_EQ(ascii[i].translated_plural,
                  etape3::folded(utf8[i].translated_plural, etape3::text_encoding::ascii));
        EXPECT_TRUE(std::all_of(ascii[i].translated.begin(), ascii[i].translated.end(),
                                [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    }
}

}  // namespace
