// The explanation of a record: every number of the trace in its rows, the
// bit each step reads, and the byte shown as a reader can see it.
#include "explain.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "case_name.hpp"
#include "text.hpp"

namespace {

using testing_support::case_name;
using testing_support::PrintTo;

etape3::explain_words words() {
    return {.header = "HEADER",
            .record = "Record {0}: c = {1}, d = {2} = {3}, n = {4}",
            .not_ciphertext = "NOT OF THE KEY",
            .step = "step",
            .bit = "bit",
            .unchanged = "{0} (unchanged)",
            .unused = "{0} (unused)",
            .plaintext = "m = {0}: {1}",
            .not_byte = "m = {0}, not a byte: {1}",
            .cost = "{0} squarings, {1} multiplications, d - 1 = {2}",
            .small_d = "{0} against {1}; d = {2}: {3} and {4}, {5} against {6}",
            .thousands = ",",
            .letter_starts = "{0} starts",
            .letter_continues = "{0} continues",
            .letter_ends = "{0} ends {1}"};
}

// 3^5 mod 100: the columns in the trace's order, the bit each step reads
// with its weight, the powers of c that nb and resultat hold, the last
// square marked unused, and the work done.
TEST(explainer, shows_each_step_with_its_bit_its_weight_and_the_powers_of_c) {
    etape3::explainer explain(words(), 100, 5, true);
    std::string out;
    EXPECT_EQ(explain.record(3, out), 43);
    EXPECT_EQ(out,
              "HEADER\n"
              "\n"
              "Record 1: c = 3, d = 5 = 101, n = 100\n"
              "  step  bit  2^k  d  nb                 resultat\n"
              "     1    1  2^0  2  c^2 = 9            c^1 = 1 * 3 mod n = 3\n"
              "     2    0  2^1  1  c^4 = 81           c^1 = 3 (unchanged)\n"
              "     3    1  2^2  0  c^8 = 61 (unused)  c^5 = 3 * 81 mod n = 43\n"
              "  m = 43: '+'\n"
              "  3 squarings, 2 multiplications, d - 1 = 4\n");
    out.clear();
    explain.record(3, out);
    EXPECT_TRUE(out.starts_with("\nRecord 2: c = 3,")) << "the header comes once: " << out;
}

// resultat gathers c to the bits read so far: 1, 5, 13, then 13 + 8192
// and 8205 + 32768 = 40973 = d, from 5 multiplications and 16 squarings.
TEST(explainer, builds_d_from_its_bits_read_from_the_right) {
    etape3::explainer explain(words(), 7342553, 40973, true);
    std::string out;
    EXPECT_EQ(explain.record(2063657, out), 66);
    for (const char* exponent :
         {"c^1 = 1 * 2063657", "c^5 = 2063657 * 3507958", "c^13 = 830775 * 2944308",
          "c^8205 = 3427598 * 1343544", "c^40973 = 4309113 * 871979 mod n = 66",
          "c^65536 = 3985632 (unused)", "  16    1  2^15",
          "16 squarings, 5 multiplications, d - 1 = 40972"})
        EXPECT_NE(out.find(exponent), std::string::npos) << exponent << " in\n" << out;
}

// A record explained on its own, as a page shows one at a time: numbered
// from the first record given, with its values apart, which the text lays
// out; the header comes before the first of them.
TEST(explainer, explains_from_any_record_number_with_the_values_that_its_text_lays_out) {
    etape3::explainer values(words(), 100, 5, true, 41);
    const etape3::explained_record r = values.explain(3);
    EXPECT_EQ(r.number, 41u);
    EXPECT_EQ(r.title, "Record 41: c = 3, d = 5 = 101, n = 100");
    EXPECT_EQ(r.note, "");
    ASSERT_EQ(r.steps.size(), 3u);
    EXPECT_EQ(r.steps[1].bit, "0");
    EXPECT_EQ(r.steps[1].resultat, "c^1 = 3 (unchanged)");
    EXPECT_EQ(r.steps[2].nb, "c^8 = 61 (unused)");
    EXPECT_EQ(r.plaintext, "m = 43: '+'");
    EXPECT_EQ(r.cost, "3 squarings, 2 multiplications, d - 1 = 4");
    EXPECT_EQ(r.m, 43);

    etape3::explainer text(words(), 100, 5, true, 41);
    std::string out;
    text.record(3, out);
    EXPECT_TRUE(out.starts_with("HEADER\n\nRecord 41: c = 3,")) << out;
}

// d's digits read from the highest: 6 is 110, which reads 011 backwards.
// A squaring for each binary digit of d, a multiplication for each 1, and
// the counts of a large d grouped by thousands.
TEST(explainer, counts_the_work_of_a_small_d_beside_a_large_one) {
    EXPECT_EQ(etape3::work_of(5).squarings, 3u);
    EXPECT_EQ(etape3::work_of(5).multiplications, 2u);
    EXPECT_EQ(etape3::work_of(40973).operations(), 21u);
    EXPECT_EQ(etape3::work_of(1).operations(), 2u);
    EXPECT_EQ(etape3::work_for_a_larger_d(words(), 5, 40973),
              "5 against 4; d = 40973: 16 and 5, 21 against 40,972");
    EXPECT_EQ(etape3::grouped(1234567, "\xE2\x80\xAF"),
              "1\xE2\x80\xAF"
              "234\xE2\x80\xAF"
              "567");
    EXPECT_EQ(etape3::grouped(999, ","), "999");
}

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

// A wrong key's result is told as such, its low byte by itself, never as a
// byte of a letter; a record the key did not make is said to be one, and
// its wrapping products are shown as they are, without powers of c.
TEST(explainer, tells_a_result_that_is_not_a_byte_and_a_record_the_key_did_not_make) {
    etape3::explainer explain(words(), 3037000500, 1, true);
    std::string out;
    EXPECT_EQ(explain.record(321, out), 321);
    EXPECT_NE(out.find("m = 321, not a byte: 'A'"), std::string::npos) << out;
    EXPECT_EQ(out.find("NOT OF THE KEY"), std::string::npos) << out;
    out.clear();
    EXPECT_EQ(explain.record(0xC3 + 256, out), 0xC3 + 256);
    EXPECT_NE(out.find("m = 451, not a byte: 0xC3\n"), std::string::npos) << out;
    out.clear();
    // 2^32 squared is 2^64, which wraps to 0 before the remainder.
    explain.record(std::int64_t{1} << 32, out);
    EXPECT_NE(out.find("NOT OF THE KEY"), std::string::npos) << out;
    EXPECT_NE(out.find("4294967296^2 mod n = 0"), std::string::npos) << out;
    EXPECT_EQ(out.find("c^"), std::string::npos) << out;
    out.clear();
    etape3::explainer negative(words(), 7342553, 3, true);
    negative.record(-2, out);
    EXPECT_NE(out.find("NOT OF THE KEY"), std::string::npos) << out;
}

// A letter begun is given up by a result that is not a byte, so that the
// next byte is not taken for its end.
TEST(byte_shower, gives_up_a_letter_at_a_byte_shown_alone) {
    const etape3::explain_words w = words();
    etape3::byte_shower shower(w, true);
    EXPECT_EQ(shower.show(0xC3), "0xC3 starts");
    EXPECT_EQ(shower.show_alone(0xA9), "0xA9");
    EXPECT_EQ(shower.show(0xA9), "0xA9");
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
