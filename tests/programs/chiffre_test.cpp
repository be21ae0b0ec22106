// chiffre as a user runs it, and the round trip through etape3.
#include <gtest/gtest.h>

#include "case_name.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "program_runner.hpp"
#include "record.hpp"
#include "reference.hpp"

namespace {

using testing_support::case_name;
using testing_support::PrintTo;

using testing_support::ciphertexts;
using testing_support::every_byte_value;
using testing_support::read_file;
using testing_support::records;
using testing_support::scratch_directory;
using testing_support::write_file;

struct rsa_key {
    const char* name;
    std::int64_t n, e, d;
};

class round_trip : public testing::TestWithParam<rsa_key> {};

TEST_P(round_trip, shows_every_byte_after_its_trace) {
    const rsa_key k = GetParam();
    scratch_directory dir;
    const std::string text = every_byte_value();
    write_file(dir.root() / "text", text);
    write_file(dir.work() / "etape3.conf", "n = " + std::to_string(k.n) +
                                               "\ne = " + std::to_string(k.e) +
                                               "\nd = " + std::to_string(k.d) + "\n");
    const auto encrypted = dir.run("chiffre", "", dir.root() / "text", "Etape4.bin");
    ASSERT_EQ(encrypted.status, 0) << encrypted.err;
    EXPECT_EQ(encrypted.err, "");

    const std::string bytes = read_file(dir.work() / "Etape4.bin");
    ASSERT_EQ(bytes.size(), text.size() * etape3::record_size);
    const std::vector<std::int64_t> encrypted_text = ciphertexts(bytes);
    std::string expected;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::int64_t c = encrypted_text[i];
        EXPECT_GE(c, 0);
        EXPECT_LT(c, k.n);
        reference::power(c, k.d, k.n, expected);
        expected += text[i];
    }
    const auto decrypted = dir.run("etape3", "");
    EXPECT_EQ(decrypted.status, 0);
    EXPECT_EQ(decrypted.err, "");
    EXPECT_EQ(decrypted.out, expected);
}

// The exercise's key, and 61 * 53 with e * d = 1 modulo lcm(60, 52) = 780.
INSTANTIATE_TEST_SUITE_P(
    keys, round_trip,
    testing::Values(rsa_key{.name = "exercise_key", .n = 7342553, .e = 3715013, .d = 40973},
                    rsa_key{.name = "textbook_primes", .n = 3233, .e = 17, .d = 413}),
    case_name);

TEST(chiffre, ignores_the_private_exponent_of_the_settings_file) {
    scratch_directory dir;
    write_file(dir.work() / "etape3.conf", "n = 3233\nd = 413\ne = 17\n");
    write_file(dir.root() / "text", "A");
    const auto got = dir.run("chiffre", "", dir.root() / "text");
    EXPECT_EQ(got.status, 0);
    // 65^17 mod 3233 = 2790
    EXPECT_EQ(got.out, records({2790}));
}

struct file_case {
    const char* name;
    const char* args;  // after the key, -n 3233 -e 17
    int status;
    const char* err;
    const char* out_file;  // the records of "AB" are expected in it, or "" for none
};

// 65^17 mod 3233 = 2790 and 66^17 mod 3233 = 524.
const file_case file_cases[] = {
    {.name = "text_file_to_standard_output",
     .args = "texte",
     .status = 0,
     .err = "",
     .out_file = ""},
    {.name = "text_file_to_a_new_file",
     .args = "-o new.bin texte",
     .status = 0,
     .err = "",
     .out_file = "new.bin"},
    {.name = "text_file_replaces_an_old_file",
     .args = "-o old.bin texte",
     .status = 0,
     .err = "",
     .out_file = "old.bin"},
    {.name = "standard_input_to_a_file",
     .args = "-o new.bin -",
     .status = 0,
     .err = "",
     .out_file = "new.bin"},
    {.name = "dash_is_standard_output",
     .args = "-o - texte",
     .status = 0,
     .err = "",
     .out_file = ""},
    {.name = "output_is_the_input",
     .args = "-o texte texte",
     .status = 1,
     .err = "chiffre: texte: input file is output file\n",
     .out_file = ""},
    {.name = "missing_text",
     .args = "-o old.bin absent",
     .status = 1,
     .err = "chiffre: absent: No such file or directory\n",
     .out_file = ""},
    {.name = "output_in_a_missing_directory",
     .args = "-o nowhere/new.bin texte",
     .status = 1,
     .err = "chiffre: nowhere/new.bin: No such file or directory\n",
     .out_file = ""},
    {.name = "output_is_a_directory",
     .args = "-o . texte",
     .status = 1,
     .err = "chiffre: .: Is a directory\n",
     .out_file = ""},
};

class chiffre_files : public testing::TestWithParam<file_case> {};

TEST_P(chiffre_files, read_the_text_and_write_the_records_whole) {
    const file_case& c = GetParam();
    scratch_directory dir;
    write_file(dir.work() / "texte", "AB");
    write_file(dir.work() / "old.bin", "old");
    const auto got =
        dir.run("chiffre", std::string("-n 3233 -e 17 ") + c.args, dir.work() / "texte");
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.err, c.err);
    const std::string encrypted = records({2790, 524});
    EXPECT_EQ(got.out, *c.out_file || c.status != 0 ? "" : encrypted);
    if (*c.out_file) {
        EXPECT_EQ(read_file(dir.work() / c.out_file), encrypted);
    }
    if (std::string_view(c.out_file) != "old.bin") {
        EXPECT_EQ(read_file(dir.work() / "old.bin"), "old");
    }
    EXPECT_EQ(read_file(dir.work() / "texte"), "AB");
    for (const auto& entry : std::filesystem::directory_iterator(dir.work()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(cases, chiffre_files, testing::ValuesIn(file_cases), case_name);

#ifndef _WIN32
// A file that cannot be written whole is not written at all: the old one stays.
TEST(chiffre, leaves_the_old_output_file_when_the_new_one_cannot_be_written) {
    scratch_directory dir;
    write_file(dir.work() / "texte", std::string(100000, 'x'));
    write_file(dir.work() / "old.bin", "old");
    const int status = dir.execute("ulimit -f 10; " + testing_support::program_command("chiffre") +
                                   " -n 3233 -e 17 -o old.bin texte 2> ../err");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(read_file(dir.root() / "err"), "chiffre: old.bin: File too large\n");
    EXPECT_EQ(read_file(dir.work() / "old.bin"), "old");
    for (const auto& entry : std::filesystem::directory_iterator(dir.work()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

TEST(chiffre, writes_a_device_or_a_link_given_as_output_in_place) {
    scratch_directory dir;
    write_file(dir.work() / "texte", "AB");
    write_file(dir.work() / "target.bin", "old");
    std::filesystem::create_symlink("target.bin", dir.work() / "link.bin");
    EXPECT_EQ(dir.run("chiffre", "-n 3233 -e 17 -o /dev/null texte").status, 0);
    EXPECT_EQ(dir.run("chiffre", "-n 3233 -e 17 -o link.bin texte").status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.work() / "link.bin"));
    EXPECT_EQ(read_file(dir.work() / "target.bin"), records({2790, 524}));
}

TEST(chiffre, reports_an_output_that_cannot_be_written) {
    scratch_directory dir;
    write_file(dir.root() / "text", "abc");
    const auto got = dir.run("chiffre", "-n 3233 -e 17", dir.root() / "text", "/dev/full");
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.err, "chiffre: standard output: No space left on device\n");
}

TEST(chiffre, refuses_to_write_records_to_a_terminal) {
    scratch_directory dir;
    const std::string program = testing_support::program_command("chiffre");
    // script(1) runs the command with a terminal as its standard output.
    const int status = dir.execute("script -qec '" + program +
                                   " -n 3233 -e 17 < /dev/null' /dev/null > ../terminal");
    EXPECT_EQ(status, 2);
    EXPECT_NE(read_file(dir.root() / "terminal").find("chiffre: standard output is a terminal"),
              std::string::npos);
}

TEST(chiffre, reads_all_of_a_non_blocking_pipe_with_a_slow_writer) {
    scratch_directory dir;
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += every_byte_value();
    const auto got = testing_support::run_with_non_blocking_pipes(dir, "chiffre",
                                                                  {"-n", "3233", "-e", "17"}, text);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.err, "");
    const std::vector<std::int64_t> encrypted = ciphertexts(got.out);
    ASSERT_EQ(encrypted.size(), text.size());
    std::string trace;
    for (std::size_t i = 0; i < text.size(); ++i) {
        ASSERT_EQ(reference::power(encrypted[i], 413, 3233, trace),
                  static_cast<unsigned char>(text[i]))
            << "byte " << i;
    }
}
#endif

}  // namespace
