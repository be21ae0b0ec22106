// etape3 for a person: its help, the explanation of each record, the
// lesson and the worksheet.
#include <gtest/gtest.h>

#include "case_name.hpp"

#include <string>
#include <vector>

#include "program_runner.hpp"
#include "reference.hpp"

namespace {

using reference::exercise_ciphertexts;
using testing_support::records;
using testing_support::scratch_directory;
using testing_support::write_file;

TEST(etape3, shows_help_and_version) {
    scratch_directory dir;
    const auto help = dir.run("etape3", "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: etape3 [-n MODULUS] [-d EXPONENT]")) << help.out;
    EXPECT_NE(help.out.find("Exit status:"), std::string::npos);
    EXPECT_EQ(help.err, "");
    const auto version = dir.run("etape3", "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "etape3 " ETAPE3_VERSION "\n");
}

// A letter of two bytes is two records: the explanation tells the first as
// the start of a letter, and shows the letter at the second.
TEST(etape3, explains_each_record_and_shows_a_letter_cut_over_two_records) {
    scratch_directory dir;
    write_file(dir.work() / "Etape4.bin", records(exercise_ciphertexts("\xC3\xA9\n")));
    const testing_support::scoped_environment utf8("LC_ALL", "C.UTF-8");
    const auto got = dir.run("etape3", "--explain -n 7342553 -d 40973");
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.err, "");
    for (const char* part :
         {"Record 1: c = ", "d = 40973 = 1010000000001101 in binary, n = 7342553",
          "     1    1  2^0   20486  c^2 = ",
          "m = 195: the byte 0xC3, the first byte of a letter in UTF-8",
          "Record 2: ", "m = 169: the byte 0xA9, the last byte of the letter '\xC3\xA9' U+00E9",
          "Record 3: ", "m = 10: the byte '\\n'"}) {
        EXPECT_NE(got.out.find(part), std::string::npos) << "no " << part << " in\n" << got.out;
    }
    // Every number of the plain trace appears in the explanation.
    std::string trace;
    reference::power(exercise_ciphertexts("\xC3")[0], 40973, 7342553, trace);
    for (std::size_t at = 0; (at = trace.find("nb = ", at)) != std::string::npos;) {
        at += 5;
        const std::string nb = trace.substr(at, trace.find(',', at) - at);
        EXPECT_NE(got.out.find("= " + nb + " "), std::string::npos) << nb;
    }
}

// The lesson reads nothing: no Etape4.bin, and a settings file that would
// be refused is not even read.
TEST(etape3, explains_the_lesson_without_any_file_in_each_language) {
    scratch_directory dir;
    write_file(dir.work() / "etape3.conf", "n = broken\n");
    for (const auto& [language, parts] :
         {std::pair<const char*, std::vector<std::string>>{
              "C.UTF-8",
              {"How to read it: ", "Record 1: c = 3, d = 5 = 101 in binary, n = 100",
               "  3    1  2^2  0  c^8 = 61 (never used)  c^5 = 3 * 81 mod n = 43\n",
               "m = 43: the byte '+'",
               "  Work: 3 squarings and 2 multiplications, 5 operations, where multiplying by c "
               "over and over would take d - 1 = 4.\n\n"
               "With so small a d, the method saves nothing: 5 operations against 4.\n"
               "It wins as d grows: the exercise's d = 40973 takes 16 squarings and\n"
               "5 multiplications, 21 operations, where multiplying by c over and\n"
               "over would take 40,972.\n"}},
          {"fr_FR.UTF-8",
           {"Comment lire\xE2\x80\xAF: ",
            "Enregistrement 1\xE2\x80\xAF: c = 3, d = 5 = 101 en binaire, n = 100",
            "c^8 = 61 (jamais utilis\xC3\xA9)", "m = 43\xE2\x80\xAF: l'octet '+'",
            "Travail\xE2\x80\xAF: 3 \xC3\xA9l\xC3\xA9vations au carr\xC3\xA9 et 2 "
            "multiplications, soit 5 op\xC3\xA9rations,",
            "5 op\xC3\xA9rations\ncontre 4", "16 \xC3\xA9l\xC3\xA9vations au carr\xC3\xA9",
            "demanderait 40\xE2\x80\xAF"
            "972.\n"}}}) {
        SCOPED_TRACE(language);
        const testing_support::scoped_environment locale("LC_ALL", language);
        for (const char* args : {"--lesson", "--explain --lesson"}) {
            const auto got = dir.run("etape3", args);
            EXPECT_EQ(got.status, 0) << args;
            EXPECT_EQ(got.err, "") << args;
            for (const std::string& part : parts)
                EXPECT_NE(got.out.find(part), std::string::npos) << "no " << part << " in\n"
                                                                 << got.out;
        }
    }
}

// The worksheet of a record of the file, in the user's language, or the
// range of records to choose from.
TEST(etape3, writes_the_worksheet_of_a_record_in_each_language) {
    scratch_directory dir;
    write_file(dir.work() / "Etape4.bin", records(exercise_ciphertexts("Bo")));
    for (const auto& [language, parts] :
         {std::pair<const char*, std::vector<std::string>>{
              "C.UTF-8",
              {"<html lang=\"en\">", "<title>Square-and-multiply, record 2 of Etape4.bin</title>",
               "<th>step</th>", "<td>start</td>", "<section class=\"answers\">", "<h2>Answers</h2>",
               "<p>m = 111: the byte 'o'</p>"}},
          {"fr_FR.UTF-8",
           {"<html lang=\"fr\">",
            "<title>Exponentiation rapide, enregistrement 2 du fichier Etape4.bin</title>",
            "<th>\xC3\xA9tape</th>", "<td>d\xC3\xA9part</td>", "<h2>Corrig\xC3\xA9</h2>",
            "<p>m = 111\xE2\x80\xAF: l'octet 'o'</p>"}},
          {"fr_FR.ISO-8859-1",
           {"<meta charset=\"iso-8859-1\">", "<td>d\xE9part</td>", "<h2>Corrig\xE9</h2>"}}}) {
        SCOPED_TRACE(language);
#ifdef _WIN32
        // Windows has no locale character set: its text is UTF-8 throughout.
        if (std::string(language).ends_with("8859-1")) continue;
#endif
        const testing_support::scoped_environment locale("LC_ALL", language);
        const auto got = dir.run("etape3", "-n 7342553 -d 40973 --worksheet=2");
        EXPECT_EQ(got.status, 0);
        for (const std::string& part : parts)
            EXPECT_NE(got.out.find(part), std::string::npos) << "no " << part << " in\n" << got.out;
    }
    EXPECT_NE(dir.run("etape3", "-n 7342553 -d 40973 --worksheet").out.find("record 1 of"),
              std::string::npos);
    const auto beyond = dir.run("etape3", "-n 7342553 -d 40973 --worksheet=3");
    EXPECT_EQ(beyond.status, 2);
    EXPECT_EQ(beyond.out, "");
    EXPECT_EQ(beyond.err,
              "etape3: Etape4.bin holds 2 records: give --worksheet=RECORD with RECORD from 1 to "
              "2\n");
    EXPECT_EQ(dir.run("etape3", "-n 7342553 -d 40973 --worksheet=0").status, 2);
    EXPECT_EQ(dir.run("etape3", "-n 7342553 -d 40973 --worksheet -q").status, 2);
}

// A worksheet is done by hand: under a key whose products (n - 1)^2 have
// more digits than a school calculator's ten, the sheet still comes, and
// standard error tells how to make one that can be done.
TEST(etape3, says_how_to_make_a_worksheet_a_calculator_can_do) {
    scratch_directory dir;
    write_file(dir.work() / "Etape4.bin", records({2}));
    const std::string english =
        "etape3: warning: the products of this key have up to {} digits, more than a school "
        "calculator multiplies exactly; for a sheet done by hand, make a small key and a file "
        "under it:\n"
        "  cle --bits 16 -o small.conf\n"
        "  chiffre -c small.conf -o small.bin text.txt\n"
        "  etape3 -c small.conf --worksheet small.bin > sheet.html\n";
    const auto with_digits = [&english](const char* digits) {
        std::string text = english;
        return text.replace(text.find("{}"), 2, digits);
    };
    struct row {
        const char* key;
        std::string err;
    };
    for (const row& r :
         {row{"-n 7342553 -d 40973", with_digits("14")}, row{"-n 100001 -d 3", with_digits("11")},
          row{"-n 100000 -d 3", ""},  // 99999^2 has ten digits
          row{"-n 52939 -d 34971", ""}}) {
        const auto got = dir.run("etape3", std::string(r.key) + " --worksheet");
        EXPECT_EQ(got.status, 0) << r.key;
        EXPECT_TRUE(got.out.starts_with("<!DOCTYPE html>")) << r.key;
        EXPECT_EQ(got.err, r.err) << r.key;
    }
    const testing_support::scoped_environment french("LC_ALL", "fr_FR.UTF-8");
    EXPECT_EQ(
        dir.run("etape3", "-n 7342553 -d 40973 --worksheet").err,
        "etape3\xE2\x80\xAF: avertissement\xE2\x80\xAF: les produits de cette "
        "cl\xC3\xA9 ont jusqu'\xC3\xA0 14 chiffres, plus qu'une calculatrice de lyc\xC3\xA9"
        "e "
        "n'en multiplie exactement\xE2\x80\xAF; pour une fiche \xC3\xA0 faire \xC3\xA0 la "
        "main, faites une petite cl\xC3\xA9 et un fichier chiffr\xC3\xA9 avec elle\xE2\x80\xAF:\n"
        "  cle --bits 16 -o petite.conf\n"
        "  chiffre -c petite.conf -o petit.bin texte.txt\n"
        "  etape3 -c petite.conf --worksheet petit.bin > fiche.html\n");
}

TEST(etape3, refuses_a_lesson_with_anything_it_would_not_use) {
    scratch_directory dir;
    for (const char* args : {"--lesson -n 7342553", "--lesson -d 3", "--lesson -c k.conf",
                             "--lesson -q", "--lesson Etape4.bin", "--lesson -"}) {
        const auto got = dir.run("etape3", args);
        EXPECT_EQ(got.status, 2) << args;
        EXPECT_EQ(got.out, "") << args;
        EXPECT_EQ(got.err,
                  "etape3: --lesson explains 3^5 mod 100 by itself: give it alone, without a key, "
                  "a settings file, a file or --quiet\n")
            << args;
    }
}

TEST(etape3, refuses_quiet_and_explain_together) {
    scratch_directory dir;
    write_file(dir.work() / "Etape4.bin", records({65}));
    const auto got = dir.run("etape3", "-q --explain -n 10 -d 1");
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err,
              "etape3: --quiet and --explain cannot be used together: the one writes no trace, "
              "the other explains it\n");
}

}  // namespace
