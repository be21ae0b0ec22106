// chiffre as a user runs it, and the round trip through etape3.
#include <gtest/gtest.h>

#include "case_name.hpp"

#include <cstdint>
#include <string>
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
INSTANTIATE_TEST_SUITE_P(keys, round_trip,
                         testing::Values(rsa_key{"exercise_key", 7342553, 3715013, 40973},
                                         rsa_key{"textbook_primes", 3233, 17, 413}),
                         case_name);

struct refusal_case {
    const char* name;
    const char* args;
    const char* err;
};

const refusal_case refusal_cases[] = {
    {"no_key", "",
     "chiffre: the modulus n is missing: give -n MODULUS, or a line 'n = MODULUS' in etape3.conf "
     "(there is no such file here); n must be from 256 to 3037000500\n"},
    {"no_exponent", "-n 7342553",
     "chiffre: the exponent e is missing: give -e EXPONENT, or a line 'e = EXPONENT' in "
     "etape3.conf (there is no such file here); e must be from 1 to 9223372036854775807\n"},
    {"modulus_below_a_byte", "-n 255 -e 3",
     "chiffre: n = 255 from option -n is not usable: the modulus n must be from 256 to "
     "3037000500\n"},
    {"modulus_too_large", "-n 3037000501 -e 3",
     "chiffre: n = 3037000501 from option -n is not usable: the modulus n must be from 256 to "
     "3037000500\n"},
    {"exponent_zero", "-n 7342553 -e 0",
     "chiffre: e = 0 from option -e is not usable: the exponent e must be from 1 to "
     "9223372036854775807\n"},
    {"settings_from_the_text_s_standard_input", "-c -",
     "chiffre: standard input cannot be both the settings file and the input: give the settings "
     "in a file\n"},
    {"private_exponent_option", "-n 7342553 -d 40973",
     "chiffre: unknown option '-d'\nTry 'chiffre --help' for more information.\n"},
};

class chiffre_refuses : public testing::TestWithParam<refusal_case> {};

TEST_P(chiffre_refuses, an_unusable_key) {
    const refusal_case& c = GetParam();
    scratch_directory dir;
    write_file(dir.root() / "text", "abc");
    const auto got = dir.run("chiffre", c.args, dir.root() / "text");
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(cases, chiffre_refuses, testing::ValuesIn(refusal_cases), case_name);

TEST(chiffre, ignores_the_private_exponent_of_the_settings_file) {
    scratch_directory dir;
    write_file(dir.work() / "etape3.conf", "n = 3233\nd = 413\ne = 17\n");
    write_file(dir.root() / "text", "A");
    const auto got = dir.run("chiffre", "", dir.root() / "text");
    EXPECT_EQ(got.status, 0);
    // 65^17 mod 3233 = 2790
    EXPECT_EQ(got.out, records({2790}));
}

#ifndef _WIN32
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

TEST(chiffre, refuses_to_write_into_its_input) {
    for (const std::string redirection : {">>", "1<>"}) {
        SCOPED_TRACE(redirection);
        scratch_directory dir;
        write_file(dir.work() / "text", "abc");
        const int status =
            dir.execute("ulimit -f 100; timeout 10 " + testing_support::program_command("chiffre") +
                        " -n 3233 -e 17 < text " + redirection + " text 2> ../stderr");
        EXPECT_EQ(status, 1);
        EXPECT_EQ(read_file(dir.root() / "stderr"),
                  "chiffre: standard input: input file is output file\n");
        EXPECT_EQ(read_file(dir.work() / "text"), "abc");
    }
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

}  // namespace
