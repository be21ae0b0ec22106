// A copy held against the expected output: where it first differs, by its
// line, record, step and field, and the windows kept for the diagnosis.
#include "copy_check.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "case_name.hpp"
#include "textbook_exercise.hpp"

namespace {

using testing_support::case_name;
using testing_support::PrintTo;

using namespace testing_support::textbook;

using etape3::line_field;

struct difference_case {
    const char* name;
    std::uint64_t line;  // where the copy is changed
    const char* from;
    const char* to;
    std::uint64_t record;
    unsigned step;
    line_field field;
    const char* text = "Bonjour\n";  // the plaintext of the exercise
};

const difference_case differences[] = {
    {"resultat_of_the_first_step", 1, "resultat = ", "resultat = 1", 1, 1, line_field::resultat},
    {"d_of_the_second_step", 2, "d = ", "d = 1", 1, 2, line_field::d},
    {"nb_of_the_last_step", steps, "nb = ", "nb = 1", 1, steps, line_field::nb},
    {"the_line_s_words", 3, ", nb", " nb", 1, 3, line_field::shape},
    {"the_byte_of_the_first_record", steps + 1, "B", "C", 1, 0, line_field::byte},
    {"a_repeated_record_seen_before", 4 * steps + 2, "nb = ", "nb = 1", 5, 2, line_field::nb},
    // The line feed, a byte of the text, ends a line of the copy of its own.
    {"a_step_after_a_line_feed_byte", 2 * steps + 1 + 4, "nb = ", "nb = 1", 3, 4, line_field::nb,
     "A\nBC"},
    {"the_byte_after_a_line_feed_byte", 3 * steps + 2, "B", "C", 3, 0, line_field::byte, "A\nBC"},
};

class copy_difference : public testing::TestWithParam<difference_case> {};

TEST_P(copy_difference, is_found_at_its_line_record_step_and_field) {
    const difference_case& c = GetParam();
    // In "Bonjour\n", the records 2 and 5 are the same ciphertext, 'o'.
    const std::string right = expected_of(c.text);
    const auto got = checked(input_of(c.text), edited(right, c.line, c.from, c.to));
    EXPECT_EQ(got.verdict, etape3::copy_verdict::differs);
    EXPECT_EQ(got.at.line, c.line);
    EXPECT_EQ(got.at.record, c.record);
    EXPECT_EQ(got.at.step, c.step);
    EXPECT_EQ(got.at.field, c.field);
    EXPECT_NE(got.at.expected_line, got.at.received_line);
}

INSTANTIATE_TEST_SUITE_P(differences, copy_difference, testing::ValuesIn(differences), case_name);

// A byte shares its line with the next record's first step, which the
// expected line shows too: up to the last-but-one record, whose next record
// is the last.
TEST(copy_check, shows_a_bytes_whole_line_up_to_the_last_but_one_record) {
    const std::string right = expected_of("Bonjour\n");
    for (const std::uint64_t record : {1u, 7u}) {
        SCOPED_TRACE(record);
        const std::string byte(1, "Bonjour\n"[record - 1]);
        const auto got = checked(input_of("Bonjour\n"),
                                 edited(right, record * steps + 1, byte + "d = ", "?d = "));
        EXPECT_EQ(got.at.record, record);
        EXPECT_EQ(got.at.field, line_field::byte);
        EXPECT_EQ(got.at.expected_line.substr(0, 6), byte + "d = 1");
        EXPECT_EQ(got.at.received_line.substr(0, 6), "?d = 1");
    }
}

TEST(copy_check, tells_a_copy_that_is_the_same_shorter_or_longer) {
    const std::string input = input_of("Bonjour\n");
    const std::string right = expected_of("Bonjour\n");
    EXPECT_EQ(checked(input, right).verdict, etape3::copy_verdict::same);

    const auto shorter = checked(input, right.substr(0, right.size() / 2));
    EXPECT_EQ(shorter.verdict, etape3::copy_verdict::shorter);
    EXPECT_EQ(shorter.at.offset, right.size() / 2);

    const auto longer = checked(input, right + "fin\n");
    EXPECT_EQ(longer.verdict, etape3::copy_verdict::longer);
    EXPECT_EQ(longer.at.field, line_field::extra);
    EXPECT_EQ(longer.at.offset, right.size());
    EXPECT_EQ(longer.at.received_line, "fin");
}

// An output that stops early leaves out the rest of the input, which is
// read to its end and counted, past what a window keeps.
TEST(copy_check, counts_the_whole_records_right_and_those_of_the_whole_input) {
    const std::string text(20000, 'o');
    const std::string input = input_of(text);
    for (const std::uint64_t right : {0u, 3u, 12000u}) {
        SCOPED_TRACE(right);
        const auto got = checked(input, expected_of(text.substr(0, right)));
        EXPECT_EQ(got.verdict, etape3::copy_verdict::shorter);
        EXPECT_EQ(got.records - 1, right);
        EXPECT_EQ(got.input_records, 20000u);
    }
    EXPECT_EQ(checked(input_of("Bonjour\n") + "abc", expected_of("Bon")).input_records, 8u);
}

// A difference far into a large copy is found whole, and what is kept of
// it for the diagnosis stays within its bounds.
TEST(copy_check, keeps_bounded_windows_of_a_large_copy) {
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += static_cast<char>('a' + i % 26);
    const std::string right = expected_of(text);
    const std::uint64_t line = 19000 * steps + 5;
    const auto got = checked(input_of(text), edited(right, line, "d = ", "d = 1"));
    EXPECT_EQ(got.at.line, line);
    EXPECT_EQ(got.at.record, 19001u);
    EXPECT_LE(got.from_start.copy.size(), etape3::window_max);
    EXPECT_LE(got.after.copy.size(), etape3::window_max);
    EXPECT_LE(got.after.input.size(), etape3::window_max);
    // From the start of the record's output: its first trace line.
    EXPECT_EQ(got.after.first_line, 19000 * steps + 1);
    EXPECT_TRUE(got.after.copy.starts_with("d = 1376, nb = "));
}

}  // namespace
