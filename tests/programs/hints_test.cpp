// Where a student goes wrong, a line that leads to the fix, in the user's
// language, with the status the mistake always had.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "case_name.hpp"
#include "program_runner.hpp"

namespace {

using testing_support::case_name;
using testing_support::PrintTo;
using testing_support::records;
using testing_support::scoped_environment;
using testing_support::scratch_directory;
using testing_support::write_file;

struct hint_case {
    const char* name;
    std::vector<std::pair<const char*, std::string>> files;  // made in the folder first
    const char* program;
    const char* args;
    int status;
    const char* english;  // all of standard error
    const char* french;
};

const std::string one_record = records({2063657});  // 'B' under the exercise's key

const hint_case hint_cases[] = {
    {.name = "other_settings_files_in_the_folder",
     .files = {{"eleves.conf", "n = 7342553\nd = 40973\n"}, {"k.conf", ""}},
     .program = "etape3",
     .args = "",
     .status = 2,
     .english = "etape3: the modulus n is missing: give -n MODULUS, or a line 'n = MODULUS' in "
                "etape3.conf (there is no such file here); n must be from 1 to 3037000500; this "
                "folder holds other settings files (eleves.conf, k.conf): give -c eleves.conf, "
                "for instance",
     .french =
         "etape3\xE2\x80\xAF: le module n manque\xE2\x80\xAF: donnez -n MODULE, ou une ligne "
         "\xC2\xAB\xE2\x80\xAF"
         "n = MODULE\xE2\x80\xAF\xC2\xBB dans "
         "etape3.conf (ce fichier n'existe pas ici)\xE2\x80\xAF; n doit \xC3\xAAtre compris entre "
         "1 et 3037000500\xE2\x80\xAF; ce dossier contient d'autres fichiers de r\xC3\xA9glages "
         "(eleves.conf, k.conf)\xE2\x80\xAF: donnez par exemple -c eleves.conf"},
    {.name = "settings_file_with_a_hidden_second_ending",
     .files = {{"etape3.conf.txt", "n = 7342553\nd = 40973\n"}, {"k.conf", ""}},
     .program = "etape3",
     .args = "",
     .status = 2,
     .english = "etape3: the modulus n is missing: give -n MODULUS, or a line 'n = MODULUS' in "
                "etape3.conf (there is no such file here); n must be from 1 to 3037000500; "
                "etape3.conf.txt is here, most likely the settings file saved with a second "
                "ending that Windows hides: rename it etape3.conf",
     .french =
         "etape3\xE2\x80\xAF: le module n manque\xE2\x80\xAF: donnez -n MODULE, ou une ligne "
         "\xC2\xAB\xE2\x80\xAF"
         "n = MODULE\xE2\x80\xAF\xC2\xBB dans "
         "etape3.conf (ce fichier n'existe pas ici)\xE2\x80\xAF; n doit \xC3\xAAtre compris entre "
         "1 et 3037000500\xE2\x80\xAF; etape3.conf.txt est l\xC3\xA0, sans doute le fichier de "
         "r\xC3\xA9glages enregistr\xC3\xA9 avec une seconde extension que Windows "
         "cache\xE2\x80\xAF: "
         "renommez-le etape3.conf"},
    {.name = "chiffre_option_given_to_etape3",
     .files = {},
     .program = "etape3",
     .args = "-n 7342553 -e 3715013",
     .status = 2,
     .english = "etape3: unknown option '-e': chiffre takes it (the public exponent e, "
                "which encrypts), not etape3\nTry 'etape3 --help' for more information.",
     .french = "etape3\xE2\x80\xAF: option inconnue \xC2\xAB\xE2\x80\xAF"
               "-e\xE2\x80\xAF\xC2\xBB\xE2\x80\xAF: c'est chiffre qui la prend "
               "(l'exposant public "
               "e, qui chiffre), pas etape3\nEssayez \xC2\xAB\xE2\x80\xAF"
               "etape3 --help\xE2\x80\xAF\xC2\xBB pour en savoir plus."},
    {.name = "etape3_option_given_to_chiffre",
     .files = {},
     .program = "chiffre",
     .args = "-n 7342553 -d 40973",
     .status = 2,
     .english = "chiffre: unknown option '-d': etape3 takes it (the private exponent d, "
                "which decrypts), not chiffre\nTry 'chiffre --help' for more information.",
     .french = "chiffre\xE2\x80\xAF: option inconnue \xC2\xAB\xE2\x80\xAF"
               "-d\xE2\x80\xAF\xC2\xBB\xE2\x80\xAF: c'est etape3 qui la prend "
               "(l'exposant "
               "priv\xC3\xA9 d, qui d\xC3\xA9"
               "chiffre), pas chiffre\nEssayez \xC2\xAB\xE2\x80\xAF"
               "chiffre --help\xE2\x80\xAF\xC2\xBB pour "
               "en savoir plus."},
    {.name = "records_given_as_settings",
     .files = {{"Etape4.bin", one_record}},
     .program = "etape3",
     .args = "-c Etape4.bin",
     .status = 2,
     .english = "etape3: Etape4.bin: this looks like a file of records, not settings: name it as "
                "the file to decrypt, and the settings file with -c",
     .french =
         "etape3\xE2\x80\xAF: Etape4.bin\xE2\x80\xAF: cela ressemble \xC3\xA0 un fichier "
         "d'enregistrements, pas "
         "\xC3\xA0 des r\xC3\xA9glages\xE2\x80\xAF: donnez-le comme fichier \xC3\xA0 d\xC3\xA9"
         "chiffrer, "
         "et le fichier de r\xC3\xA9glages avec -c"},
    {.name = "text_given_as_records",
     .files = {{"texte.txt", "Bonjour, le monde\xE2\x80\xAF!\n"}},
     .program = "etape3",
     .args = "-n 7342553 -d 40973 -q texte.txt",
     .status = 0,
     .english = "etape3: warning: texte.txt looks like text, not records of ciphertexts: encrypt "
                "it first with chiffre, then decrypt what chiffre writes\n"
                "etape3: warning: texte.txt ends with 6 bytes that do not fill an 8-byte "
                "record; they were ignored",
     .french =
         "etape3\xE2\x80\xAF: avertissement\xE2\x80\xAF: texte.txt ressemble \xC3\xA0 du texte, "
         "pas \xC3\xA0 des "
         "enregistrements de chiffr\xC3\xA9s\xE2\x80\xAF: chiffrez-le d'abord avec chiffre, puis "
         "d\xC3\xA9"
         "chiffrez ce qu'\xC3\xA9"
         "crit chiffre\n"
         "etape3\xE2\x80\xAF: avertissement\xE2\x80\xAF: texte.txt se termine par 6 octets qui "
         "ne remplissent "
         "pas un enregistrement de 8 octets\xE2\x80\xAF; ils ont \xC3\xA9t\xC3\xA9 ignor\xC3\xA9s"},
    {.name = "file_without_a_whole_record",
     .files = {{"court.bin", "abc"}},
     .program = "etape3",
     .args = "-n 7342553 -d 40973 court.bin",
     .status = 0,
     .english = "etape3: warning: nothing was decrypted: court.bin holds 3 bytes, less than one "
                "8-byte record",
     .french = "etape3\xE2\x80\xAF: avertissement\xE2\x80\xAF: rien n'a \xC3\xA9t\xC3\xA9 d\xC3\xA9"
               "chiffr\xC3\xA9\xE2\x80\xAF: "
               "court.bin contient 3 octets, moins qu'un enregistrement de 8 octets"},
    {.name = "empty_file",
     .files = {{"vide.bin", ""}},
     .program = "etape3",
     .args = "-n 7342553 -d 40973 vide.bin",
     .status = 0,
     .english = "etape3: warning: nothing was decrypted: vide.bin is empty",
     .french = "etape3\xE2\x80\xAF: avertissement\xE2\x80\xAF: rien n'a \xC3\xA9t\xC3\xA9 d\xC3\xA9"
               "chiffr\xC3\xA9\xE2\x80\xAF: "
               "vide.bin est vide"},
};

class student_mistake : public testing::TestWithParam<hint_case> {};

TEST_P(student_mistake, gets_a_line_that_leads_to_the_fix_in_each_language) {
    const hint_case& c = GetParam();
    scratch_directory dir;
    for (const auto& [name, bytes] : c.files)
        write_file(dir.work() / name, bytes);
    for (const auto& [language, expected] :
         {std::pair<const char*, const char*>{"C.UTF-8", c.english}, {"fr_FR.UTF-8", c.french}}) {
        SCOPED_TRACE(language);
        const scoped_environment locale("LC_ALL", language);
        const auto got = dir.run(c.program, c.args);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.err, std::string(expected) + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(cases, student_mistake, testing::ValuesIn(hint_cases), case_name);

}  // namespace
