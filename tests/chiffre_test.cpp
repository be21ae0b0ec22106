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
