#include "messages.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "case_name.hpp"
#include "catalogue.hpp"

#include <initializer_list>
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
    {.name = "plain_name", .text = "Etape4.bin", .quoted = "'Etape4.bin'", .shown = "Etape4.bin"},
    {.name = "path",
     .text = "../cours/cle-2.conf",
     .quoted = "'../cours/cle-2.conf'",
     .shown = "../cours/cle-2.conf"},
    {.name = "accented_letters",
     .text = "cl\xC3\xA9.conf",
     .quoted = "'cl\xC3\xA9.conf'",
     .shown = "cl\xC3\xA9.conf"},
    {.name = "greek_and_emoji",
     .text = "\xCE\xA9\xF0\x9F\x94\x91",
     .quoted = "'\xCE\xA9\xF0\x9F\x94\x91'",
     .shown = "\xCE\xA9\xF0\x9F\x94\x91"},
    {.name = "empty", .text = "", .quoted = "''", .shown = "''"},
    {.name = "space", .text = "my key.conf", .quoted = "'my key.conf'", .shown = "'my key.conf'"},
    {.name = "tab_and_backslash",
     .text = "a\tb\\",
     .quoted = "'a\\x09b\\x5C'",
     .shown = "'a\\x09b\\x5C'"},
    {.name = "escape_sequence_and_newline",
     .text = "x\x1B[31mred\nfake: line",
     .quoted = "'x\\x1B[31mred\\x0Afake: line'",
     .shown = "'x\\x1B[31mred\\x0Afake: line'"},
    {.name = "invalid_utf8",
     .text = "a\xC3(\xFF",
     .quoted = "'a\\xC3(\\xFF'",
     .shown = "'a\\xC3(\\xFF'"},
    {.name = "overlong_slash",
     .text = "\xC0\xAF",
     .quoted = "'\\xC0\\xAF'",
     .shown = "'\\xC0\\xAF'"},
    {.name = "c1_control",
     .text = "a\xC2\x9B",
     .quoted = "'a\\xC2\\x9B'",
     .shown = "'a\\xC2\\x9B'"},
    {.name = "right_to_left_override",
     .text = "a\xE2\x80\xAE"
             "b",
     .quoted = "'a\\xE2\\x80\\xAEb'",
     .shown = "'a\\xE2\\x80\\xAEb'"},
    {.name = "byte_order_mark",
     .text = "\xEF\xBB\xBF"
             "d",
     .quoted = "'\\xEF\\xBB\\xBFd'",
     .shown = "'\\xEF\\xBB\\xBFd'"},
    // Invisible or space-like characters would make a wrong name look right.
    {.name = "zero_width_space",
     .text = "Etape4.bin\xE2\x80\x8B",
     .quoted = "'Etape4.bin\\xE2\\x80\\x8B'",
     .shown = "'Etape4.bin\\xE2\\x80\\x8B'"},
    {.name = "no_break_space",
     .text = "7342553\xC2\xA0",
     .quoted = "'7342553\\xC2\\xA0'",
     .shown = "'7342553\\xC2\\xA0'"},
    {.name = "soft_hyphen",
     .text = "cl\xC2\xAD"
             "e",
     .quoted = "'cl\\xC2\\xADe'",
     .shown = "'cl\\xC2\\xADe'"},
    {.name = "word_joiner",
     .text = "a\xE2\x81\xA0",
     .quoted = "'a\\xE2\\x81\\xA0'",
     .shown = "'a\\xE2\\x81\\xA0'"},
    {.name = "ideographic_space",
     .text = "a\xE3\x80\x80",
     .quoted = "'a\\xE3\\x80\\x80'",
     .shown = "'a\\xE3\\x80\\x80'"},
    {.name = "line_separator",
     .text = "a\xE2\x80\xA8",
     .quoted = "'a\\xE2\\x80\\xA8'",
     .shown = "'a\\xE2\\x80\\xA8'"},
    {.name = "variation_selector",
     .text = "a\xEF\xB8\x8F",
     .quoted = "'a\\xEF\\xB8\\x8F'",
     .shown = "'a\\xEF\\xB8\\x8F'"},
    {.name = "private_use",
     .text = "a\xEE\x80\x80",
     .quoted = "'a\\xEE\\x80\\x80'",
     .shown = "'a\\xEE\\x80\\x80'"},
    {.name = "unassigned",
     .text = "a\xF1\x90\x80\x80"
             "z",
     .quoted = "'a\\xF1\\x90\\x80\\x80z'",
     .shown = "'a\\xF1\\x90\\x80\\x80z'"},
    {.name = "cyrillic_and_combining_accent",
     .text = "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87"
             "e\xCC\x81",
     .quoted = "'\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87"
               "e\xCC\x81'",
     .shown = "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87"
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

// A text that the catalogue lacks comes back as itself, never as the French
// of the text beside it in the table.
TEST(tr, gives_a_text_the_catalogue_lacks_as_it_is) {
    etape3::use_catalogue(etape3::french_catalogue(etape3::text_encoding::utf8),
                          etape3::french_plural);
    const std::string missing(etape3::tr("out of memory, or so"));
    const std::string known(etape3::tr("out of memory"));
    etape3::use_catalogue({});
    EXPECT_EQ(missing, "out of memory, or so");
    EXPECT_EQ(known, "mémoire insuffisante");
}

// The system's words follow a colon, where French writes in lower case:
// "copies/Léa : c'est un dossier", never "Est un dossier".
TEST(error_text, starts_in_lower_case_in_french) {
    etape3::use_catalogue(etape3::french_catalogue(etape3::text_encoding::utf8),
                          etape3::french_plural);
    std::vector<std::string> texts;
    for (const int error :
         {ENOENT, EACCES,       EPERM, EISDIR,  ENOTDIR, EEXIST, ENOSPC, EFBIG,  EMFILE,
          ENFILE, ENOMEM,       EIO,   EBADF,   ENOSYS,  EPIPE,  ENODEV, ENXIO,  EINVAL,
          ELOOP,  ENAMETOOLONG, EROFS, ETXTBSY, EAGAIN,  EBUSY,  EXDEV,  ENOBUFS})
        texts.push_back(etape3::error_text(error));
    etape3::use_catalogue({});
    for (const std::string& text : texts) {
        ASSERT_FALSE(text.empty());
        const auto first = static_cast<unsigned char>(text[0]);
        EXPECT_TRUE(first >= 'a' && first <= 'z') << text;
    }
}

// A text of a context takes that context's translation: a copy is
// feminine in French, a program masculine.
TEST(tr_in, takes_the_translation_of_its_context) {
    etape3::use_catalogue(etape3::french_catalogue(etape3::text_encoding::utf8),
                          etape3::french_plural);
    const std::string copy(etape3::tr_in("copy", "{0}: wrong from {1}: {2}"));
    const std::string program(etape3::tr_in("program", "{0}: wrong from {1}: {2}"));
    const std::string none(etape3::tr_in("nothing", "{0}: wrong from {1}: {2}"));
    etape3::use_catalogue({});
    EXPECT_NE(copy.find("fausse"), std::string::npos) << copy;
    EXPECT_NE(program.find("faux"), std::string::npos) << program;
    EXPECT_EQ(none, "{0}: wrong from {1}: {2}");
}

// French takes the singular for 0 and 1, English for 1 alone; a text the
// catalogue lacks follows English.
TEST(tr_plural, takes_the_form_that_the_language_gives_a_count) {
    constexpr std::string_view one =
        "{0} ends with {1} byte that does not fill an 8-byte record; "
        "it was ignored";
    constexpr std::string_view more =
        "{0} ends with {1} bytes that do not fill an 8-byte "
        "record; they were ignored";
    for (const std::uint64_t count : std::initializer_list<std::uint64_t>{0, 1, 2, 7}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(etape3::tr_plural(one, more, count), count == 1 ? one : more);
        etape3::use_catalogue(etape3::french_catalogue(etape3::text_encoding::utf8),
                              etape3::french_plural);
        const std::string french(etape3::tr_plural(one, more, count));
        const std::string lacking(etape3::tr_plural("{0} thing", "{0} things", count));
        etape3::use_catalogue({});
        EXPECT_EQ(french.find("remplit pas") != std::string::npos, count <= 1) << french;
        EXPECT_EQ(lacking, count == 1 ? "{0} thing" : "{0} things");
    }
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
