#include "messages.hpp"

#include <gtest/gtest.h>

#include "case_name.hpp"

#include <string>

namespace {

using testing_support::case_name;
using testing_support::PrintTo;

struct shown_case {
    const char* name;
    std::string text;
    const char* quoted;  // as a value shows
    const char* shown;   // as a file name shows
};

const shown_case shown_cases[] = {
    {"plain_name", "Etape4.bin", "'Etape4.bin'", "Etape4.bin"},
    {"path", "../cours/cle-2.conf", "'../cours/cle-2.conf'", "../cours/cle-2.conf"},
    {"accented_letters", "cl\xC3\xA9.conf", "'cl\xC3\xA9.conf'", "cl\xC3\xA9.conf"},
    {"greek_and_emoji", "\xCE\xA9\xF0\x9F\x94\x91", "'\xCE\xA9\xF0\x9F\x94\x91'",
     "\xCE\xA9\xF0\x9F\x94\x91"},
    {"empty", "", "''", "''"},
    {"space", "my key.conf", "'my key.conf'", "'my key.conf'"},
    {"tab_and_backslash", "a\tb\\", "'a\\x09b\\x5C'", "'a\\x09b\\x5C'"},
    {"escape_sequence_and_newline", "x\x1B[31mred\nfake: line", "'x\\x1B[31mred\\x0Afake: line'",
     "'x\\x1B[31mred\\x0Afake: line'"},
    {"invalid_utf8", "a\xC3(\xFF", "'a\\xC3(\\xFF'", "'a\\xC3(\\xFF'"},
    {"overlong_slash", "\xC0\xAF", "'\\xC0\\xAF'", "'\\xC0\\xAF'"},
    {"c1_control", "a\xC2\x9B", "'a\\xC2\\x9B'", "'a\\xC2\\x9B'"},
    {"right_to_left_override",
     "a\xE2\x80\xAE"
     "b",
     "'a\\xE2\\x80\\xAEb'", "'a\\xE2\\x80\\xAEb'"},
    {"byte_order_mark",
     "\xEF\xBB\xBF"
     "d",
     "'\\xEF\\xBB\\xBFd'", "'\\xEF\\xBB\\xBFd'"},
    // Invisible or space-like characters would make a wrong name look right.
    {"zero_width_space", "Etape4.bin\xE2\x80\x8B", "'Etape4.bin\\xE2\\x80\\x8B'",
     "'Etape4.bin\\xE2\\x80\\x8B'"},
    {"no_break_space", "7342553\xC2\xA0", "'7342553\\xC2\\xA0'", "'7342553\\xC2\\xA0'"},
    {"soft_hyphen",
     "cl\xC2\xAD"
     "e",
     "'cl\\xC2\\xADe'", "'cl\\xC2\\xADe'"},
    {"word_joiner", "a\xE2\x81\xA0", "'a\\xE2\\x81\\xA0'", "'a\\xE2\\x81\\xA0'"},
    {"ideographic_space", "a\xE3\x80\x80", "'a\\xE3\\x80\\x80'", "'a\\xE3\\x80\\x80'"},
    {"line_separator", "a\xE2\x80\xA8", "'a\\xE2\\x80\\xA8'", "'a\\xE2\\x80\\xA8'"},
    {"variation_selector", "a\xEF\xB8\x8F", "'a\\xEF\\xB8\\x8F'", "'a\\xEF\\xB8\\x8F'"},
    {"private_use", "a\xEE\x80\x80", "'a\\xEE\\x80\\x80'", "'a\\xEE\\x80\\x80'"},
    {"unassigned",
     "a\xF1\x90\x80\x80"
     "z",
     "'a\\xF1\\x90\\x80\\x80z'", "'a\\xF1\\x90\\x80\\x80z'"},
    {"cyrillic_and_combining_accent",
     "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87"
     "e\xCC\x81",
     "'\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87"
     "e\xCC\x81'",
     "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87"
     "e\xCC\x81"},
};

class message_text : public testing::TestWithParam<shown_case> {};

TEST_P(message_text, is_one_printable_line_with_letters_of_every_script_kept) {
    const shown_case& c = GetParam();
    EXPECT_EQ(etape3::quoted(c.text), c.quoted);
    EXPECT_EQ(etape3::shown_name(c.text), c.shown);
}

INSTANTIATE_TEST_SUITE_P(cases, message_text, testing::ValuesIn(shown_cases), case_name);

TEST(message_text, cuts_long_values_at_a_character_but_never_a_name) {
    const auto in_quotes = [](const std::string& text) { return '\'' + text + '\''; };
    EXPECT_EQ(etape3::quoted(std::string(50, 'x')), in_quotes(std::string(40, 'x') + "..."));
    std::string accents;
    for (int i = 0; i < 50; ++i)
        accents += "\xC3\xA9";
    EXPECT_EQ(etape3::quoted(accents), in_quotes(accents.substr(0, 80) + "..."));
    EXPECT_EQ(etape3::shown_name(accents + " "), in_quotes(accents + " "));
}

TEST(fill, puts_each_value_in_its_place_in_any_order) {
    EXPECT_EQ(etape3::fill("{1} ends with {0} byte(s)", {"3", "part.bin"}),
              "part.bin ends with 3 byte(s)");
    EXPECT_EQ(etape3::fill("{0} {{2} {x}", {"a"}), "a {{2} {x}");
}

TEST(with_limits, shows_the_numbers_of_the_core) {
    EXPECT_EQ(etape3::with_limits("n from {n_min_bytes} to {n_max}, d to {d_max}"),
              "n from 256 to 3037000500, d to 9223372036854775807");
    EXPECT_EQ(etape3::with_limits("{bits_min} to {bits_max}, {bits_default}"), "9 to 31, 23");
}

}  // namespace
