// The shipped example, decrypted as a student would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "case_name.hpp"
#include "program_runner.hpp"
#include "reference.hpp"

using testing_support::ciphertexts;
using testing_support::read_file;
using testing_support::scratch_directory;

namespace {

TEST(example, decrypts_to_its_sentence) {
    scratch_directory dir;
    const auto example = testing_support::program_path("etape3").parent_path() / "example";
    for (const char* file : {"Etape4.bin", "etape3.conf"}) {
        std::filesystem::copy_file(example / file, dir.work() / file);
    }
    std::string expected, sentence;
    for (const std::int64_t c : ciphertexts(read_file(dir.work() / "Etape4.bin"))) {
        sentence += static_cast<char>(reference::power(c, 40973, 7342553, expected));
        expected += sentence.back();
    }
    EXPECT_EQ(sentence,
              "Bravo ! Vous avez d\xC3\xA9"
              "chiffr\xC3\xA9 le message, un caract\xC3\xA8re \xC3\xA0 la fois.\n");
    const auto got = dir.run("etape3", "");
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.out, expected);
}

struct excerpt_case {
    const char* name;      // the excerpt, in words
    const char* document;  // the file beside the sources
    int block;             // which plain ``` block of it, from 0
    const char* program;   // the program run in the example's folder
    const char* args;      // its options
    const char* language;  // LC_ALL for the run
};

// The README and its French twin show the start of the example's output;
// the teacher's guide in both languages, one record explained, each in its
// own words, then casse factoring the exercise's modulus, step by step.
const excerpt_case excerpt_cases[] = {
    {.name = "readme_starts_with_the_trace",
     .document = "README.md",
     .block = 0,
     .program = "etape3",
     .args = "",
     .language = "C.UTF-8"},
    {.name = "readme_explains_the_tenth_record",
     .document = "teachers-guide.md",
     .block = 1,
     .program = "etape3",
     .args = "--explain",
     .language = "C.UTF-8"},
    {.name = "lisezmoi_starts_with_the_trace",
     .document = "LISEZMOI.md",
     .block = 0,
     .program = "etape3",
     .args = "",
     .language = "fr_FR.UTF-8"},
    {.name = "lisezmoi_explains_the_tenth_record",
     .document = "guide-enseignant.md",
     .block = 1,
     .program = "etape3",
     .args = "--explain",
     .language = "fr_FR.UTF-8"},
    {.name = "readme_factors_the_exercise_s_modulus",
     .document = "teachers-guide.md",
     .block = 4,
     .program = "casse",
     .args = "--factor --explain -n 7342553 -e 3715013",
     .language = "C.UTF-8"},
    {.name = "lisezmoi_factors_the_exercise_s_modulus",
     .document = "guide-enseignant.md",
     .block = 4,
     .program = "casse",
     .args = "--factor --explain -n 7342553 -e 3715013",
     .language = "fr_FR.UTF-8"},
};

// The text of the document's plain ``` block number `wanted`, from 0;
// blocks with a language (```sh) are not counted.
std::string plain_block(const std::string& document, int wanted) {
    bool inside = false, plain = false;
    std::string text;
    for (std::size_t at = 0; at < document.size();) {
        const std::size_t end = std::min(document.find('\n', at), document.size());
        const std::string line = document.substr(at, end - at);
        at = end + 1;
        if (line.starts_with("```")) {
            if (inside && plain && wanted-- == 0) return text;
            plain = !inside && line == "```";
            inside = !inside;
        } else if (inside && plain && wanted == 0) {
            text += line + "\n";
        }
    }
    return "";
}

class documented_output : public testing::TestWithParam<excerpt_case> {};

// Every stretch of the excerpt between "..." lines is found in the real
// output, in order; a first block's first stretch starts the output.
TEST_P(documented_output, is_found_in_the_real_output) {
    const excerpt_case& row = GetParam();
    scratch_directory dir;
    const auto built = testing_support::program_path("etape3").parent_path();
    for (const char* file : {"Etape4.bin", "etape3.conf"}) {
        std::filesystem::copy_file(built / "example" / file, dir.work() / file);
    }
    const std::string document = read_file(built / "docs" / row.document);
    const std::string excerpt = plain_block(document, row.block);
    ASSERT_FALSE(excerpt.empty()) << row.document << " has no block " << row.block;
    const testing_support::scoped_environment language("LC_ALL", row.language);
    const std::string out = dir.run(row.program, row.args).out;
    std::size_t at = 0;
    for (std::size_t from = 0; from < excerpt.size();) {
        std::size_t end = excerpt.find("...\n", from);
        if (end == std::string::npos) end = excerpt.size();
        const std::string stretch = excerpt.substr(from, end - from);
        const bool starts = row.block == 0 && from == 0;
        const std::size_t found =
            starts ? (out.starts_with(stretch) ? 0 : std::string::npos) : out.find(stretch, at);
        ASSERT_NE(found, std::string::npos) << "not in the output, in this order:\n" << stretch;
        at = found + stretch.size();
        from = end + 4;
    }
}

INSTANTIATE_TEST_SUITE_P(documents, documented_output, testing::ValuesIn(excerpt_cases),
                         testing_support::case_name);

struct session_case {
    const char* name;
    const char* document;
    int block;             // the plain ``` block of corrige's output, from 0
    const char* language;  // LC_ALL for the run
    const char* heading;   // the line that the third copy starts with
};

// The README's session of corrige, and its French twin's: three copies of
// the example's output, one as it is, one with CR LF line ends, one with a
// heading first, checked exactly as the document shows.
const session_case session_cases[] = {
    {.name = "readme_checks_three_copies",
     .document = "README.md",
     .block = 1,
     .language = "C.UTF-8",
     .heading = "Decrypting Etape4.bin"},
    {.name = "lisezmoi_checks_three_copies",
     .document = "LISEZMOI.md",
     .block = 1,
     .language = "fr_FR.UTF-8",
     .heading = "D\xC3\xA9"
                "chiffrement de Etape4.bin"},
};

class documented_session : public testing::TestWithParam<session_case> {};

TEST_P(documented_session, is_the_real_output_of_corrige) {
    const session_case& row = GetParam();
    scratch_directory dir;
    const auto built = testing_support::program_path("etape3").parent_path();
    for (const char* file : {"Etape4.bin", "etape3.conf"}) {
        std::filesystem::copy_file(built / "example" / file, dir.work() / file);
    }
    const std::string right = dir.run("etape3", "").out;
    std::string crlf;
    for (const char byte : right) {
        if (byte == '\n') crlf += '\r';
        crlf += byte;
    }
    testing_support::write_file(dir.work() / "alice.txt", right);
    testing_support::write_file(dir.work() / "bob.txt", crlf);
    testing_support::write_file(dir.work() / "chloe.txt", std::string(row.heading) + "\n" + right);
    const std::string document = read_file(built / "docs" / row.document);
    const testing_support::scoped_environment language("LC_ALL", row.language);
    const auto got = dir.run("corrige", "alice.txt bob.txt chloe.txt");
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.out, plain_block(document, row.block));
}

INSTANTIATE_TEST_SUITE_P(documents, documented_session, testing::ValuesIn(session_cases),
                         testing_support::case_name);

struct class_session_case {
    const char* name;
    const char* document;
    int block;             // the plain ``` block of corrige's output, from 0
    const char* language;  // LC_ALL for the run
};

// The teacher's guide's class, and its French twin's: three students, Zo\xC3\xA9's own
// output, Lucas's copy of it, and no copy from In\xC3\xA8s.
const class_session_case class_session_cases[] = {
    {.name = "readme_checks_a_class",
     .document = "teachers-guide.md",
     .block = 3,
     .language = "C.UTF-8"},
    {.name = "lisezmoi_checks_a_class",
     .document = "guide-enseignant.md",
     .block = 3,
     .language = "fr_FR.UTF-8"},
};

class documented_class : public testing::TestWithParam<class_session_case> {};

TEST_P(documented_class, is_the_real_output_of_corrige) {
    const class_session_case& row = GetParam();
    scratch_directory dir;
    const std::string zoe = "Zo\xC3\xA9";
    testing_support::write_file(dir.work() / "texte", "Bonjour\n");
    testing_support::write_file(dir.work() / "eleves.txt", zoe + "\nLucas\nIn\xC3\xA8s\n");
    ASSERT_EQ(dir.run("cle", "--class 3 --names eleves.txt -o classe texte").status, 0);
    scratch_directory student;
    for (const char* file : {"Etape4.bin", "etape3.conf"}) {
        std::filesystem::copy_file(dir.work() / "classe" / testing_support::path_of(zoe) / file,
                                   student.work() / file);
    }
    const std::string own = student.run("etape3", "").out;
    std::filesystem::create_directories(dir.work() / "copies");
    testing_support::write_file(dir.work() / "copies" / testing_support::path_of(zoe + ".txt"),
                                own);
    testing_support::write_file(dir.work() / "copies" / "Lucas.txt", own);
    const auto built = testing_support::program_path("etape3").parent_path();
    const std::string document = read_file(built / "docs" / row.document);
    const testing_support::scoped_environment language("LC_ALL", row.language);
    const auto got =
        dir.run("corrige", "--class classe copies/Lucas.txt \"copies/" + zoe + ".txt\"");
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.out, plain_block(document, row.block));
}

INSTANTIATE_TEST_SUITE_P(documents, documented_class, testing::ValuesIn(class_session_cases),
                         testing_support::case_name);

}  // namespace
