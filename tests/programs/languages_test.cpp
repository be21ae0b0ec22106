// The programs speak the user's language: French under a French locale,
// English otherwise, with the same statuses and the same standard output.
#include <gtest/gtest.h>

#include "case_name.hpp"

#include <string>
#include <utility>
#include <vector>

#include "program_runner.hpp"

namespace {

using testing_support::case_name;
using testing_support::PrintTo;
using testing_support::records;
using testing_support::scoped_environment;
using testing_support::scratch_directory;
using testing_support::write_file;

struct message_case {
    const char* name;
    const char* program;
    const char* args;  // in a directory with part.bin, and bad.conf holding "n = douze"
    const char* english;
    const char* french;  // the start of standard error, or of standard output for --help
};

const message_case message_cases[] = {
    {.name = "missing_file",
     .program = "etape3",
     .args = "-n 10 -d 1",
     .english = "etape3: Etape4.bin: No such file or directory\n",
     // The system's words, in lower case after the colon.
     .french = "etape3\xE2\x80\xAF: Etape4.bin\xE2\x80\xAF: aucun fichier ni dossier de ce nom\n"},
    {.name = "an_option_s_value_out_of_range",
     .program = "etape3",
     .args = "-n 10 -d 1 --worksheet=0",
     .english = "etape3: the value 0 of option --worksheet is not usable: the record of the "
                "worksheet must be from 1 to 9223372036854775807\n",
     .french =
         "etape3\xE2\x80\xAF: la valeur 0 de l'option --worksheet n'est pas "
         "utilisable\xE2\x80\xAF: l'enregistrement de la fiche doit \xC3\xAAtre compris entre "
         "1 et 9223372036854775807\n"},
    {.name = "bad_setting",
     .program = "etape3",
     .args = "-c bad.conf part.bin",
     .english = "etape3: bad.conf line 1: the value of n 'douze' is not a decimal integer\n",
     .french =
         "etape3\xE2\x80\xAF: bad.conf ligne 1\xE2\x80\xAF: la valeur de n \xC2\xAB\xE2\x80\xAF"
         "douze\xE2\x80\xAF\xC2\xBB n'est pas "
         "un entier "
         "d\xC3\xA9"
         "cimal\n"},
    {.name = "unknown_option",
     .program = "etape3",
     .args = "--quite",
     .english = "etape3: unknown option '--quite'; did you mean '--quiet'?\n"
                "Try 'etape3 --help' for more information.\n",
     .french = "etape3\xE2\x80\xAF: option inconnue \xC2\xAB\xE2\x80\xAF"
               "--quite\xE2\x80\xAF\xC2\xBB\xE2\x80\xAF; vouliez-vous dire "
               "\xC2\xAB\xE2\x80\xAF"
               "--quiet\xE2\x80\xAF\xC2\xBB\xE2\x80\xAF?\n"
               "Essayez \xC2\xAB\xE2\x80\xAF"
               "etape3 --help\xE2\x80\xAF\xC2\xBB pour en savoir plus.\n"},
    {.name = "no_key_s_modulus",
     .program = "casse",
     .args = "--factor -n 7",
     .english = "casse: n = 7 is prime: it is no product of two distinct primes, and no key has "
                "it\n",
     .french = "casse\xE2\x80\xAF: n = 7 est premier\xE2\x80\xAF: ce n'est pas le produit de "
               "deux nombres premiers distincts, et aucune cl\xC3\xA9 ne l'a\n"},
    {.name = "partial_last_record",
     .program = "etape3",
     .args = "-n 10 -d 1 part.bin",
     .english = "etape3: warning: part.bin ends with 3 bytes that do not fill an 8-byte "
                "record; they were ignored\n",
     .french = "etape3\xE2\x80\xAF: avertissement\xE2\x80\xAF: part.bin se termine par 3 octets "
               "qui ne remplissent "
               "pas un enregistrement de 8 octets\xE2\x80\xAF; ils ont \xC3\xA9t\xC3\xA9 "
               "ignor\xC3\xA9s\n"},
    {.name = "refused_key",
     .program = "cle",
     .args = "-p 61 -q 61",
     .english = "cle: p and q are both 61: p and q must be two distinct primes\n",
     .french = "cle\xE2\x80\xAF: p et q valent tous deux 61\xE2\x80\xAF: p et q doivent "
               "\xC3\xAAtre deux nombres "
               "premiers distincts\n"},
    {.name = "etape3_help",
     .program = "etape3",
     .args = "--help",
     .english = "Usage: etape3 [-n MODULUS]",
     .french = "Utilisation\xE2\x80\xAF: etape3 [-n MODULE]"},
    {.name = "chiffre_help",
     .program = "chiffre",
     .args = "--help",
     .english = "Usage: chiffre [-n MODULUS]",
     .french = "Utilisation\xE2\x80\xAF: chiffre [-n MODULE]"},
    {.name = "cle_help",
     .program = "cle",
     .args = "--help",
     .english = "Usage: cle [-p PRIME -q PRIME]",
     .french = "Utilisation\xE2\x80\xAF: cle [-p PREMIER -q PREMIER]"},
};

struct language {
    const char* name;
    std::vector<std::pair<std::string, std::string>> variables;  // unset when empty
    bool french;
};

const language languages[] = {
    {"C.UTF-8", {{"LC_ALL", "C.UTF-8"}}, false},
    {"en_US.UTF-8", {{"LC_ALL", ""}, {"LANG", "en_US.UTF-8"}}, false},
    {"fr_FR.UTF-8", {{"LC_ALL", ""}, {"LANG", "fr_FR.UTF-8"}}, true},
    {"fr_CA.UTF-8 in LC_ALL", {{"LC_ALL", "fr_CA.UTF-8"}}, true},
    {"LC_MESSAGES fr_BE over LANG en",
     {{"LC_ALL", ""}, {"LC_MESSAGES", "fr_BE.UTF-8"}, {"LANG", "en_US.UTF-8"}},
     true},
    {"LANGUAGE fr over LANG en",
     {{"LC_ALL", ""}, {"LANGUAGE", "fr"}, {"LANG", "en_US.UTF-8"}},
     true},
    {"LANGUAGE de:fr", {{"LC_ALL", ""}, {"LANGUAGE", "de:fr:en"}, {"LANG", "de_DE.UTF-8"}}, true},
    // The first of LANGUAGE's entries that the programs speak wins.
    {"LANGUAGE en:fr over LANG fr_FR",
     {{"LC_ALL", ""}, {"LANGUAGE", "en:fr"}, {"LANG", "fr_FR.UTF-8"}},
     false},
    // A C locale keeps scripts in English, as gettext does.
    {"LC_ALL C over LANGUAGE fr", {{"LC_ALL", "C"}, {"LANGUAGE", "fr"}}, false},
};

class messages : public testing::TestWithParam<message_case> {};

TEST_P(messages, are_french_under_a_french_locale_and_english_otherwise) {
    const message_case& c = GetParam();
    scratch_directory dir;
    write_file(dir.work() / "part.bin", records({7}) + "abc");
    write_file(dir.work() / "bad.conf", "n = douze\n");
    const bool help = std::string(c.args) == "--help";
    const auto english = dir.run(c.program, c.args);
    EXPECT_EQ(help ? english.out.substr(0, std::string(c.english).size()) : english.err, c.english);
    for (const language& l : languages) {
        SCOPED_TRACE(l.name);
        const scoped_environment set(l.variables);
        const auto got = dir.run(c.program, c.args);
        EXPECT_EQ(got.status, english.status);
        const std::string expected = l.french ? c.french : c.english;
        if (help) {
            EXPECT_EQ(got.out.substr(0, expected.size()), expected);
        } else {
            EXPECT_EQ(got.err, expected);
            EXPECT_TRUE(got.out == english.out) << "standard output differs";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(cases, messages, testing::ValuesIn(message_cases), case_name);

// Under a locale whose character set is not UTF-8, French loses its accents
// rather than show broken bytes.
// In the terminal's character set: Latin-1 keeps the accents, with its
// no-break space before French punctuation; another set, ASCII, drops them.
TEST(messages, follow_the_character_set_of_the_terminal) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no locale character set: a console takes UTF-16, the rest UTF-8";
#endif
    scratch_directory dir;
    const std::pair<const char*, const char*> rows[] = {
        {"fr_FR.ISO-8859-1",
         "cle\xA0: p et q valent tous deux 61\xA0: p et q doivent \xEAtre deux nombres premiers "
         "distincts\n"},
        {"fr_FR@euro",
         "cle\xA0: p et q valent tous deux 61\xA0: p et q doivent \xEAtre deux nombres premiers "
         "distincts\n"},
        {"fr_FR.KOI8-R",
         "cle : p et q valent tous deux 61 : p et q doivent etre deux nombres premiers "
         "distincts\n"},
    };
    for (const auto& [locale, expected] : rows) {
        SCOPED_TRACE(locale);
        const scoped_environment set("LC_ALL", locale);
        const auto got = dir.run("cle", "-p 61 -q 61");
        EXPECT_EQ(got.status, 2);
        EXPECT_EQ(got.err, expected);
    }
}

// The trace is arithmetic, and the same in every language.
TEST(messages, leave_the_trace_of_the_example_unchanged) {
    scratch_directory dir;
    const auto example = testing_support::program_path("etape3").parent_path() / "example";
    for (const char* file : {"Etape4.bin", "etape3.conf"})
        std::filesystem::copy_file(example / file, dir.work() / file);
    const auto english = dir.run("etape3", "");
    const scoped_environment french("LC_ALL", "fr_FR.UTF-8");
    const auto got = dir.run("etape3", "");
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.err, "");
    EXPECT_TRUE(got.out == english.out);
    EXPECT_NE(dir.run("etape3", "--explain").out.find("Enregistrement 1\xE2\x80\xAF: c = 2063657"),
              std::string::npos);
}

}  // namespace
