// The explanation of a record: every number of the trace in its rows, the
// bit each step reads, and the byte shown as a reader can see it.
#include "explain.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "case_name.hpp"

namespace {

using testing_support::case_name;
using testing_support::PrintTo;

etape3::explain_words words() {
    return {.header = "HEADER",
            .record = "Record {0}: c = {1}, d = {2} = {3}, n = {4}",
            .step = "step",
            .bit = "bit",
            .unchanged = "{0} (unchanged)",
            .plaintext = "m = {0}: {1}",
            .not_byte = "m = {0}, not a byte: {1}",
            .letter_starts = "{0} starts",
            .letter_continues = "{0} continues",
            .letter_ends = "{0} ends {1}"};
}

TEST(explainer, shows_each_step_with_its_bit_and_the_values_before_and_after) {
    etape3::explainer explain(words(), 100, 5, true);
    std::string out;
    EXPECT_EQ(explain.record(3, out), 43);
    EXPECT_EQ(out,
              "HEADER\n"
              "\n"
              "Record 1: c = 3, d = 5 = 101, n = 100\n"
              "  step  bit  resultat           nb               d\n"
              "     1    1  1 * 3 mod n = 3    3^2 mod n = 9    2\n"
              "     2    0  3 (unchanged)      9^2 mod n = 81   1\n"
              "     3    1  3 * 81 mod n = 43  81^2 mod n = 61  0\n"
              "  m = 43: '+'\n");
    out.clear();
    explain.record(3, out);
    EXPECT_TRUE(out.starts_with("\nRecord 2: c = 3,")) << "the header comes once: " << out;
}

// d's digits read from the highest: 6 is 110, which reads 011 backwards.
TEST(explainer, writes_d_in_binary_from_its_highest_bit) {
    for (const auto& [d, binary] :
         {std::pair<std::int64_t, std::string>{6, "110"}, {40973, "1010000000001101"}}) {
        etape3::explainer explain(words(), 7342553, d, true);
        std::string out;
        explain.record(2, out);
        EXPECT_NE(out.find("d = " + std::to_string(d) + " = " + binary + ","), std::string::npos)
            << out.substr(0, 80);
    }
}

TEST(explainer, tells_a_result_that_is_not_a_byte_and_keeps_the_wrapping_products) {
    etape3::explainer explain(words(), 3037000500, 1, true);
    std::string out;
    EXPECT_EQ(explain.record(321, out), 321);
    EXPECT_NE(out.find("m = 321, not a byte: 'A'"), std::string::npos) << out;
    out.clear();
    // 2^32 squared is 2^64, which wraps to 0 before the remainder.
    explain.record(std::int64_t{1} << 32, out);
    EXPECT_NE(out.find("4294967296^2 mod n = 0"), std::string::npos) << out;
}

struct shown_case {
    const char* name;
    std::vector<unsigned char> bytes;  // the plaintexts of successive records
    bool utf8;                         // whether the terminal takes UTF-8
    const char* last;                  // how the last one is shown
};

const shown_case shown_cases[] = {
    {.name = "printable", .bytes = {'A'}, .utf8 = true, .last = "'A'"},
    {.name = "quote", .bytes = {'\''}, .utf8 = true, .last = "'\\''"},
    {.name = "backslash", .bytes = {'\\'}, .utf8 = true, .last = "'\\\\'"},
    {.name = "line_feed", .bytes = {'\n'}, .utf8 = true, .last = "'\\n'"},
    {.name = "nul", .bytes = {0}, .utf8 = true, .last = "0x00"},
    {.name = "delete", .bytes = {0x7F}, .utf8 = true, .last = "0x7F"},
    {.name = "first_byte_of_a_letter", .bytes = {0xC3}, .utf8 = true, .last = "0xC3 starts"},
    {.name = "letter_over_two_records",
     .bytes = {0xC3, 0xA9},
     .utf8 = true,
     .last = "0xA9 ends '\xC3\xA9' U+00E9"},
    {.name = "letter_without_utf8_output",
     .bytes = {0xC3, 0xA9},
     .utf8 = false,
     .last = "0xA9 ends U+00E9"},
    {.name = "euro_over_three_records",
     .bytes = {0xE2, 0x82, 0xAC},
     .utf8 = true,
     .last = "0xAC ends '\xE2\x82\xAC' U+20AC"},
    {.name = "inside_a_letter", .bytes = {0xE2, 0x82}, .utf8 = true, .last = "0x82 continues"},
    {.name = "emoji_over_four_records",
     .bytes = {0xF0, 0x9F, 0x94, 0x91},
     .utf8 = true,
     .last = "0x91 ends '\xF0\x9F\x94\x91' U+1F511"},
    {.name = "continuation_alone", .bytes = {0xA9}, .utf8 = true, .last = "0xA9"},
    {.name = "letter_cut_by_ascii", .bytes = {0xC3, 'e', 0xA9}, .utf8 = true, .last = "0xA9"},
    {.name = "overlong_form", .bytes = {0xE0, 0x80, 0x80}, .utf8 = true, .last = "0x80"},
    {.name = "surrogate", .bytes = {0xED, 0xA0, 0x80}, .utf8 = true, .last = "0x80"},
    {.name = "c1_control_by_its_code_point",
     .bytes = {0xC2, 0x85},
     .utf8 = true,
     .last = "0x85 ends U+0085"},
    {.name = "invalid_lead", .bytes = {0xFF}, .utf8 = true, .last = "0xFF"},
    {.name = "last_code_point_with_all_its_digits",
     .bytes = {0xF4, 0x8F, 0xBF, 0xBD},
     .utf8 = false,
     .last = "0xBD ends U+10FFFD"},
    // Characters that would hide, or turn the rest of the line around.
    {.name = "right_to_left_override_by_its_code_point",
     .bytes = {0xE2, 0x80, 0xAE},
     .utf8 = true,
     .last = "0xAE ends U+202E"},
    {.name = "zero_width_space_by_its_code_point",
     .bytes = {0xE2, 0x80, 0x8B},
     .utf8 = true,
     .last = "0x8B ends U+200B"},
    {.name = "byte_order_mark_by_its_code_point",
     .bytes = {0xEF, 0xBB, 0xBF},
     .utf8 = true,
     .last = "0xBF ends U+FEFF"},
    {.name = "no_break_space_by_its_code_point",
     .bytes = {0xC2, 0xA0},
     .utf8 = true,
     .last = "0xA0 ends U+00A0"},
};

class byte_shown : public testing::TestWithParam<shown_case> {};

TEST_P(byte_shown, as_a_reader_can_see_it) {
    const shown_case& c = GetParam();
    const etape3::explain_words w = words();
    etape3::byte_shower shower(w, c.utf8);
    std::string last;
    for (const unsigned char b : c.bytes)
        last = shower.show(b);
    EXPECT_EQ(last, c.last);
}

INSTANTIATE_TEST_SUITE_P(cases, byte_shown, testing::ValuesIn(shown_cases), case_name);

}  // namespace
