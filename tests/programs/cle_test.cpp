// cle as a user runs it.
#include <gtest/gtest.h>

#include "case_name.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "program_runner.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using testing_support::case_name;
using testing_support::every_byte_value;
using testing_support::PrintTo;
using testing_support::read_file;
using testing_support::scratch_directory;
using testing_support::write_file;

// The number after `label` at the start of a line of a settings text, or -1.
std::int64_t number_after(const std::string& text, const std::string& label) {
    const auto at = text.find("\n" + label);
    if (at == std::string::npos) return -1;
    return std::stoll(text.substr(at + 1 + label.size()));
}

struct given_key_case {
    const char* name;
    const char* args;
    std::int64_t n, e, d;
};

const given_key_case given_key_cases[] = {
    {.name = "exercise_key",
     .args = "-p 2377 -q 3089 -e 3715013",
     .n = 7342553,
     .e = 3715013,
     .d = 40973},
    {.name = "textbook_key", .args = "-p 61 -q 53 -e 17", .n = 3233, .e = 17, .d = 2753},
    // lambda(3233) = lcm(60, 52) = 780, and 17 * 413 = 9 * 780 + 1.
    {.name = "textbook_key_modulo_lambda",
     .args = "-p 61 -q 53 -e 17 --lambda",
     .n = 3233,
     .e = 17,
     .d = 413},
    // lambda = lcm(2376, 3088) = 917136, above the exercise's d: the same d.
    {.name = "exercise_key_modulo_lambda",
     .args = "--lambda -p 2377 -q 3089 -e 3715013",
     .n = 7342553,
     .e = 3715013,
     .d = 40973},
    {.name = "default_exponent_65537",
     .args = "-p 2377 -q 3089",
     .n = 7342553,
     .e = 65537,
     .d = 4107905},
    {.name = "default_exponent_below_a_small_phi",
     .args = "-p 61 -q 53",
     .n = 3233,
     .e = 7,
     .d = 1783},
};

class cle_given_primes : public testing::TestWithParam<given_key_case> {};

TEST_P(cle_given_primes, give_the_textbook_key) {
    const given_key_case& c = GetParam();
    scratch_directory dir;
    const auto got = dir.run("cle", c.args);
    ASSERT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.err, "");
    EXPECT_TRUE(got.out.starts_with("# ")) << got.out;
    EXPECT_EQ(number_after(got.out, "n = "), c.n);
    EXPECT_EQ(number_after(got.out, "e = "), c.e);
    EXPECT_EQ(number_after(got.out, "d = "), c.d);
}

INSTANTIATE_TEST_SUITE_P(cases, cle_given_primes, testing::ValuesIn(given_key_cases), case_name);

TEST(cle, writes_the_exercise_key_as_a_commented_settings_file) {
    scratch_directory dir;
    EXPECT_EQ(dir.run("cle", "-p 2377 -q 3089 -e 3715013").out,
              "# A key for etape3 and chiffre, made by cle.\n"
              "# p = 2377 and q = 3089 are its primes; phi(n) = (p - 1)(q - 1) = 7337088.\n"
              "# n and e are the public key; d, with e * d = 1 modulo phi(n), is the private "
              "exponent.\n"
              "n = 7342553\ne = 3715013\nd = 40973\n");
}

TEST(cle, tells_lambda_in_the_comments_of_a_key_modulo_lambda) {
    scratch_directory dir;
    EXPECT_EQ(dir.run("cle", "-p 61 -q 53 -e 17 --lambda").out,
              "# A key for etape3 and chiffre, made by cle.\n"
              "# p = 61 and q = 53 are its primes; phi(n) = (p - 1)(q - 1) = 3120.\n"
              "# lambda(n) = lcm(p - 1, q - 1) = 780.\n"
              "# n and e are the public key; d, with e * d = 1 modulo lambda(n), is the private "
              "exponent.\n"
              "n = 3233\ne = 17\nd = 413\n");
}

struct students_case {
    const char* name;
    const char* args;
    const char* existing;  // a file already there, or ""
    int status;
    const char* err;
    bool key_written, students_written;
};

const students_case students_cases[] = {
    {.name = "both_files",
     .args = "-o k.conf --students eleves.conf",
     .existing = "",
     .status = 0,
     .err = "",
     .key_written = true,
     .students_written = true},
    {.name = "key_on_standard_output",
     .args = "--students eleves.conf",
     .existing = "",
     .status = 0,
     .err = "",
     .key_written = false,
     .students_written = true},
    {.name = "students_file_exists",
     .args = "-o k.conf --students eleves.conf",
     .existing = "eleves.conf",
     .status = 2,
     .err = "cle: eleves.conf: the file exists; cle never overwrites a file\n",
     .key_written = false,
     .students_written = false},
    // The students' file is taken back: never one of the pair alone.
    {.name = "key_file_exists",
     .args = "-o k.conf --students eleves.conf",
     .existing = "k.conf",
     .status = 2,
     .err = "cle: k.conf: the file exists; cle never overwrites a file\n",
     .key_written = false,
     .students_written = false},
    {.name = "same_file_for_both",
     .args = "-o k.conf --students k.conf",
     .existing = "",
     .status = 2,
     .err = "cle: --students needs a file of its own, apart from the key's: the students must "
            "not get p, q and e\n",
     .key_written = false,
     .students_written = false},
};

class cle_students : public testing::TestWithParam<students_case> {};

TEST_P(cle_students, get_n_and_d_alone_in_a_file_of_their_own) {
    const students_case& c = GetParam();
    scratch_directory dir;
    if (*c.existing) write_file(dir.work() / c.existing, "kept\n");
    const auto got = dir.run("cle", std::string("-p 2377 -q 3089 -e 3715013 ") + c.args);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.err, c.err);
    const auto file = [&](const char* name) {
        return std::filesystem::exists(dir.work() / name) ? read_file(dir.work() / name) : "";
    };
    if (*c.existing) {
        EXPECT_EQ(file(c.existing), "kept\n");
    }
    if (c.key_written) {
        EXPECT_EQ(number_after(file("k.conf"), "d = "), 40973);
    }
    if (c.students_written) {
        EXPECT_EQ(file("eleves.conf"),
                  "# The key to decrypt Etape4.bin with etape3 -c, made by cle.\n"
                  "n = 7342553\nd = 40973\n");
        write_file(dir.work() / "Etape4.bin", testing_support::records({5127299}));
        EXPECT_EQ(dir.run("etape3", "-q -c eleves.conf").out, "L");
    } else if (std::string_view(c.existing) != "eleves.conf") {
        EXPECT_FALSE(std::filesystem::exists(dir.work() / "eleves.conf"));
    }
    // Nothing temporary is left behind.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.work()))
        files += entry.path().filename().string().starts_with(".") ? 100 : 1;
    EXPECT_LT(files, 100u);
}

INSTANTIATE_TEST_SUITE_P(cases, cle_students, testing::ValuesIn(students_cases), case_name);

#ifdef ETAPE3_FAULT_LIBRARY
// The students' file fails once the key is named, and meanwhile another
// process put a file of its own under the key's name: taking the key back
// removes cle's own file alone.
TEST(cle_students, when_taken_back_leave_a_neighbours_file_under_the_keys_name) {
    scratch_directory dir;
    const std::string command = testing_support::with_faults("ETAPE3_FAULT=neighbour-at-link") +
                                testing_support::program_command("cle") +
                                " -p 2377 -q 3089 -e 3715013 -o k.conf --students eleves.conf";
    EXPECT_EQ(dir.execute(command + " 2> ../err"), 1);
    EXPECT_EQ(read_file(dir.root() / "err"), "cle: eleves.conf: Input/output error\n");
    EXPECT_EQ(read_file(dir.work() / "k.conf"), "the neighbour's\n");
    EXPECT_FALSE(std::filesystem::exists(dir.work() / "eleves.conf"));
}
#endif

bool is_prime(std::int64_t x) {
    if (x < 2) return false;
    for (std::int64_t f = 2; f * f <= x; ++f)
        if (x % f == 0) return false;
    return true;
}

TEST(cle, makes_random_keys_of_distinct_primes_with_exactly_the_bits_asked) {
    for (const int bits : {9, 16, 23, 31}) {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        scratch_directory dir;
        const auto first = dir.run("cle", "--bits " + std::to_string(bits));
        ASSERT_EQ(first.status, 0) << first.err;
        const std::int64_t n = number_after(first.out, "n = ");
        const std::int64_t e = number_after(first.out, "e = ");
        const std::int64_t d = number_after(first.out, "d = ");
        std::int64_t p = 2;
        while (n % p != 0)
            ++p;
        const std::int64_t q = n / p;
        EXPECT_TRUE(is_prime(p) && is_prime(q) && p != q) << n << " = " << p << " * " << q;
        const std::int64_t phi = (p - 1) * (q - 1);
        EXPECT_GT(d, 0);
        EXPECT_LT(d, phi);
        __extension__ using wide = unsigned __int128;
        EXPECT_EQ(static_cast<wide>(e) * static_cast<wide>(d) % static_cast<wide>(phi), 1u);
        EXPECT_GE(n, std::int64_t{1} << (bits - 1));
        EXPECT_LT(n, std::int64_t{1} << bits);
        // Small sizes hold few keys; at 31 bits, millions, so two runs differ.
        if (bits == 31) {
            EXPECT_NE(dir.run("cle", "--bits 31").out, first.out);
        }
    }
    scratch_directory dir;
    const std::int64_t n = number_after(dir.run("cle", "").out, "n = ");
    EXPECT_TRUE(n >= (1 << 22) && n < (1 << 23)) << n << " has not the default 23 bits";
}

// The key for its owner alone; the students' file, meant to be handed out,
// with the mode that the umask leaves.
TEST(cle, writes_the_key_for_its_owner_alone_and_the_students_file_to_hand_out) {
    scratch_directory dir;
#ifndef _WIN32
    const mode_t before = umask(022);
#endif
    const auto got = dir.run("cle", "-p 61 -q 53 -e 17 -o k.conf --students eleves.conf");
#ifndef _WIN32
    umask(before);
#endif
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(number_after(read_file(dir.work() / "k.conf"), "d = "), 2753);
#ifndef _WIN32
    namespace fs = std::filesystem;
    using fs::perms;
    EXPECT_EQ(fs::status(dir.work() / "k.conf").permissions() & perms::all,
              perms::owner_read | perms::owner_write);
    EXPECT_EQ(fs::status(dir.work() / "eleves.conf").permissions() & perms::all,
              perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
#endif
}

TEST(cle, writes_to_standard_output_for_a_dash) {
    scratch_directory dir;
    const auto got = dir.run("cle", "-p 61 -q 53 -e 17 -o -");
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(number_after(got.out, "d = "), 2753);
    EXPECT_FALSE(std::filesystem::exists(dir.work() / "-"));
}

// Whatever primes are drawn, e is usable: no run refuses what another takes.
TEST(cle, draws_primes_until_a_given_e_suits_them) {
    for (const char* args : {"--bits 9 -e 159", "--bits 23 -e 3715013", "--bits 12 -e 3"}) {
        SCOPED_TRACE(args);
        for (int run = 0; run < 10; ++run) {
            scratch_directory dir;
            const auto got = dir.run("cle", args);
            ASSERT_EQ(got.status, 0) << got.err;
            EXPECT_GT(number_after(got.out, "d = "), 0);
        }
    }
}

TEST(cle, shows_help_for_a_student) {
    scratch_directory dir;
    const auto help = dir.run("cle", "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: cle [-p PRIME -q PRIME]")) << help.out;
    EXPECT_NE(help.out.find("phi(n) = (p - 1)(q - 1)"), std::string::npos);
    EXPECT_NE(help.out.find("lambda(n) = lcm(p - 1, q - 1)"), std::string::npos);
}

}  // namespace
