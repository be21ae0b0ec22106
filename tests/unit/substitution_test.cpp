// The frequency attack on texts it has never seen, in French and in
// English: the share of bytes it recovers, by length.
#include <gtest/gtest.h>

#include "case_name.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "breaking.hpp"
#include "substitution.hpp"

namespace {

using etape3::text_language;
using testing_support::case_name;
using testing_support::PrintTo;

std::string text_file(const std::string& name) {
    std::ifstream in(std::string(ETAPE3_TEXTS) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

etape3::record_text encrypted(const std::string& text, const etape3::byte_table& table) {
    etape3::record_text r;
    for (const char ch : text) {
        r.add(table.record_of(static_cast<unsigned char>(ch)));
    }
    return r;
}

struct accuracy_case {
    const char* name;
    const char* file;
    text_language language;
    std::size_t length;
    double recovered_min;
};

const accuracy_case accuracy_cases[] = {
    {"a_french_letter_of_2000_bytes", "fr_lettre.txt", text_language::french, 2000, 0.98},
    {"a_french_lesson_of_2000_bytes", "fr_cours.txt", text_language::french, 2000, 0.98},
    {"a_french_letter_of_500_bytes", "fr_lettre.txt", text_language::french, 500, 0.90},
    {"a_french_lesson_of_500_bytes", "fr_cours.txt", text_language::french, 500, 0.90},
    {"an_english_letter_of_2000_bytes", "en_letter.txt", text_language::english, 2000, 0.98},
    {"an_english_lesson_of_500_bytes", "en_lesson.txt", text_language::english, 500, 0.90},
};

class frequency_attack : public testing::TestWithParam<accuracy_case> {};

TEST_P(frequency_attack, recovers_most_bytes_of_a_text_it_never_saw) {
    const accuracy_case& c = GetParam();
    std::string text = text_file(c.file);
    ASSERT_GE(text.size(), std::min<std::size_t>(c.length, 1990)) << c.file;
    text.resize(std::min(text.size(), c.length));
    const etape3::byte_table table(7342553, 3715013);
    const etape3::record_text records = encrypted(text, table);
    const etape3::substitution_guess guess =
        etape3::break_substitution(records, etape3::language_model(c.language));
    std::size_t right = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        right += guess.byte_of[records.indexes()[i]] == static_cast<unsigned char>(text[i]) ? 1 : 0;
    EXPECT_GE(static_cast<double>(right) / static_cast<double>(text.size()), c.recovered_min);
}

INSTANTIATE_TEST_SUITE_P(cases, frequency_attack, testing::ValuesIn(accuracy_cases), case_name);

TEST(frequency_attack, gives_each_record_one_byte_and_the_most_frequent_first) {
    const std::string text = text_file("fr_cours.txt");
    const etape3::record_text records = encrypted(text, etape3::byte_table(437, 5));
    const etape3::substitution_guess guess =
        etape3::break_substitution(records, etape3::language_model(text_language::french));
    ASSERT_EQ(guess.records.size(), records.distinct().size());
    std::vector<unsigned char> bytes = guess.byte_of;
    std::sort(bytes.begin(), bytes.end());
    EXPECT_EQ(std::adjacent_find(bytes.begin(), bytes.end()), bytes.end());
    EXPECT_TRUE(std::is_sorted(guess.records.begin(), guess.records.end(),
                               [](const auto& a, const auto& b) { return a.count > b.count; }));
    EXPECT_EQ(guess.records.front().byte, ' ');
    for (const etape3::record_guess& r : guess.records) {
        EXPECT_GE(r.confidence, 0.0);
        EXPECT_LE(r.confidence, 1.0);
    }
}

TEST(frequency_attack, finds_nothing_in_no_record) {
    const etape3::substitution_guess guess = etape3::break_substitution(
        etape3::record_text{}, etape3::language_model(text_language::english));
    EXPECT_TRUE(guess.records.empty());
}

}  // namespace
