#include "unicode.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(text_as_utf8, refuses_utf16_that_is_not_whole) {
    EXPECT_FALSE(etape3::text_as_utf8("\xFF\xFEn\0=").has_value());             // odd length
    EXPECT_FALSE(etape3::text_as_utf8(std::string("\xFF\xFE\x3D\xD8n\0", 6)));  // lone surrogate
}

}  // namespace

namespace {

// An editor's UTF-16 without its mark: zeros in every other byte, and only
// there, say which end comes first; records, with zeros anywhere, stay bytes.
TEST(text_as_utf8, reads_utf16_without_its_mark_by_its_zeros) {
    EXPECT_EQ(etape3::text_as_utf8(std::string("n\0=\0"
                                               "5\0\n\0",
                                               8)),
              "n=5\n");
    EXPECT_EQ(etape3::text_as_utf8(std::string("\0n\0=\0"
                                               "5\0\n",
                                               8)),
              "n=5\n");
    EXPECT_EQ(etape3::text_as_utf8(std::string("\xE9\0", 2)), "\xC3\xA9");
    const std::string records("\x29\x7D\x1F\0\0\0\0\0", 8);
    EXPECT_EQ(etape3::text_as_utf8(records), records);
    EXPECT_EQ(etape3::text_as_utf8("n = 5\n"), "n = 5\n");
}

}  // namespace

namespace {

// Names that a screen shows alike compare alike; others stay apart.
TEST(name_as_seen, folds_case_and_leaves_out_what_shows_nothing) {
    struct pair {
        const char* a;
        const char* b;
        bool alike;
    };
    const pair pairs[] = {
        {"Zo\xC3\xA9", "zo\xC3\xA9", true},        // Zoé, zoé
        {"\xC3\x89lodie", "\xC3\xA9lodie", true},  // Élodie, élodie
        {"\xC5\x81ukasz", "\xC5\x82ukasz", true},  // Łukasz, łukasz: an odd run
        {"\xC4\x8C"
         "ap",
         "\xC4\x8D"
         "ap",
         true},                                                          // Čap, čap
        {"\xC5\xB8ves", "\xC3\xBFves", true},                            // Ÿves, ÿves
        {"\xD0\x90\xD0\xBD\xD1\x8F", "\xD0\xB0\xD0\xBD\xD1\x8F", true},  // Аня, аня
        {"\xD0\x81\xD0\xB6", "\xD1\x91\xD0\xB6", true},                  // Ёж, ёж
        {"\xCE\xA3\xCE\xBF\xCF\x86", "\xCF\x83\xCE\xBF\xCF\x86", true},  // Σοφ, σοφ
        {"Zo\xE2\x80\x8B\xC3\xA9", "Zo\xC3\xA9", true},                  // a zero-width space
        {"Li\xEF\xBB\xBF", "Li", true},                                  // a byte-order mark
        {"Zo\xC3\xA9", "Zoe", false},
        {"\xC3\x97", "\xC3\xB7", false},  // × and ÷ are no letters
        {"\xC4\xB1", "i", false},         // dotless ı
    };
    for (const pair& p : pairs)
        EXPECT_EQ(etape3::name_as_seen(p.a) == etape3::name_as_seen(p.b), p.alike)
            << p.a << " " << p.b;
    EXPECT_EQ(etape3::name_as_seen("\xFF\xFE"), "\xFF\xFE");  // not UTF-8: as it is
}

}  // namespace

// Unicode's canonical decomposition, whole (ǖ is u, its diaeresis, then its
// macron), marks in canonical order, and Hangul syllables by their formula.
TEST(canonical_decomposition, decomposes_whole_and_orders_the_marks) {
    const struct {
        const char* text;
        const char* decomposed;
    } cases[] = {
        {"No\xC3\xA9", "Noe\xCC\x81"},
        {"Noe\xCC\x81", "Noe\xCC\x81"},
        {"\xC7\x96", "u\xCC\x88\xCC\x84"},
        {"a\xCC\x81\xCC\xA3", "a\xCC\xA3\xCC\x81"},  // dot below (220) before acute (230)
        {"\xED\x95\x9C", "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB"},  // 한
        {"\xEF\xAC\x81", "\xEF\xAC\x81"},                          // ﬁ: compatibility only, kept
        {"\xFF\xFE", "\xFF\xFE"},                                  // not UTF-8: as it is
    };
    for (const auto& c : cases)
        EXPECT_EQ(etape3::canonical_decomposition(c.text), c.decomposed) << c.text;
}

TEST(names_close_to, finds_the_nearest_names_past_case_and_accents) {
    const std::vector<std::string> names = {"No\xC3\xA9", "Lucas", "L\xC3\xA9na", "Lina"};
    EXPECT_EQ(etape3::names_close_to("noe", names), std::vector<std::size_t>{0});
    EXPECT_EQ(etape3::names_close_to("Lucs", names), std::vector<std::size_t>{1});
    EXPECT_EQ(etape3::names_close_to("Lena", names), std::vector<std::size_t>{2});
    EXPECT_EQ(etape3::names_close_to("Lnna", names), (std::vector<std::size_t>{2, 3}));
    EXPECT_EQ(etape3::names_close_to("Zorro", names), std::vector<std::size_t>{});
}
