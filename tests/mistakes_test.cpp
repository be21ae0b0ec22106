// The diagnosis of copies changed as students' programs change them, from
// the copy check to the mistakes named; and the mistakes' stable names.
#include "mistakes.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "case_name.hpp"
#include "textbook_exercise.hpp"

namespace {

using testing_support::case_name;
using testing_support::PrintTo;
using namespace testing_support::textbook;

using etape3::mistake;

// The names that CSV files and scripts hold: they never change.
TEST(mistakes, keep_their_names) {
    const std::vector<std::string> names = {"square-first",
                                            "values-before-step",
                                            "left-to-right",
                                            "loop-ends-early",
                                            "no-reduction",
                                            "int32-products",
                                            "base-reduced-first",
                                            "line-format",
                                            "crlf",
                                            "newline-after-byte",
                                            "byte-as-number",
                                            "byte-as-utf8",
                                            "big-endian",
                                            "short-records",
                                            "text-mode-input",
                                            "wrong-key",
                                            "extra-output",
                                            "truncated",
                                            "unknown"};
    ASSERT_EQ(names.size(), etape3::mistake_count);
    std::set<std::string> seen;
    for (std::size_t i = 0; i < etape3::mistake_count; ++i) {
        const auto m = static_cast<mistake>(i);
        EXPECT_TRUE(seen.insert(std::string(etape3::mistake_id(m))).second) << i;
        EXPECT_EQ(etape3::mistake_named(etape3::mistake_id(m)), m) << i;
    }
    EXPECT_EQ(seen, std::set<std::string>(names.begin(), names.end()));
    EXPECT_EQ(etape3::mistake_named("square first"), std::nullopt);
}

// Copies of the right output changed as a program's writing changes it.
std::string with_crlf(std::string right) {
    std::string copy;
    for (const char c : right) {
        if (c == '\n') copy += '\r';
        copy += c;
    }
    return copy;
}
std::string with_heading(std::string right) {
    return "Déchiffrement :\n" + right;
}
std::string cut_in_half(std::string right) {
    return right.substr(0, right.size() / 2);
}
// The last trace line wrong, and the byte after it: where the variant's
// next line is the byte alone, the copy's next line is wrong too.
std::string the_end_wrong(std::string right) {
    right = edited(right, 20 * steps, "resultat = ", "resultat = 9");
    right.back() = '?';
    return right;
}
std::string in_other_words(std::string right) {
    std::string copy;
    for (std::size_t at = 0; at < right.size();) {
        const std::size_t label = right.find("resultat = ", at);
        if (label == std::string::npos) {
            copy += right.substr(at);
            break;
        }
        copy += right.substr(at, label - at) + "r=";
        at = label + 11;
    }
    return copy;
}

struct diagnosis_case {
    const char* name;
    std::string (*change)(std::string);
    std::vector<mistake> named;
};

const diagnosis_case diagnoses[] = {
    {"lines_ending_in_cr_lf", with_crlf, {mistake::crlf}},
    {"a_heading_first", with_heading, {mistake::extra_output}},
    {"a_copy_cut_in_half", cut_in_half, {mistake::truncated}},
    {"other_words_around_the_numbers", in_other_words, {mistake::line_format}},
    {"the_end_wrong_as_no_mistake_makes_it", the_end_wrong, {mistake::unknown}},
};

class copy_diagnosis : public testing::TestWithParam<diagnosis_case> {};

TEST_P(copy_diagnosis, names_the_mistake) {
    const diagnosis_case& c = GetParam();
    const std::string text = "Bonjour, le monde !\n";  // 20 records
    const auto got = checked(input_of(text), c.change(expected_of(text)));
    ASSERT_NE(got.verdict, etape3::copy_verdict::same);
    EXPECT_EQ(etape3::diagnose(got, n, d, e).mistakes, c.named);
}

INSTANTIATE_TEST_SUITE_P(changes, copy_diagnosis, testing::ValuesIn(diagnoses), case_name);

}  // namespace
