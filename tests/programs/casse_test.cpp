// casse as a user runs it: Etape4.bin broken with the public key alone, by
// factoring n, and with no key at all, and a key's weaknesses told.
#include <gtest/gtest.h>

#include "case_name.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "key_making.hpp"
#include "program_runner.hpp"
#include "record_bytes.hpp"
#include "seeded_random.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::case_name;
using testing_support::every_byte_value;
using testing_support::PrintTo;
using testing_support::read_file;
using testing_support::records;
using testing_support::scoped_environment;
using testing_support::scratch_directory;
using testing_support::write_file;

const std::string french_text =
    "Chère Camille, je t'écris depuis la petite maison de ma grand-mère, au bord de la mer.\n";

std::string text_file(const std::string& name) {
    return read_file(std::string(ETAPE3_TEXTS) + "/" + name);
}

std::int64_t number_after(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    if (at == std::string::npos) return -1;
    return std::stoll(text.substr(at + label.size()));
}

struct size_case {
    const char* name;
    int bits;
};

const size_case size_cases[] = {
    {"a_key_of_9_bits", 9}, {"a_key_of_23_bits", 23}, {"a_key_of_31_bits", 31}};

class casse_with_the_public_key : public testing::TestWithParam<size_case> {};

TEST_P(casse_with_the_public_key, reads_the_text_back_as_etape3_would_with_d) {
    scratch_directory dir;
    const std::string text = every_byte_value() + french_text;
    write_file(dir.root() / "text", text);
    ASSERT_EQ(dir.run("cle", "--bits " + std::to_string(GetParam().bits) + " -o k.conf").status, 0);
    ASSERT_EQ(dir.run("chiffre", "-c k.conf -o Etape4.bin", dir.root() / "text").status, 0);
    const auto broken = dir.run("casse", "-c k.conf Etape4.bin");
    EXPECT_EQ(broken.status, 0) << broken.err;
    EXPECT_EQ(broken.err, "");
    EXPECT_EQ(broken.out, text);
    EXPECT_EQ(broken.out, dir.run("etape3", "-c k.conf -q").out);
}

INSTANTIATE_TEST_SUITE_P(sizes, casse_with_the_public_key, testing::ValuesIn(size_cases),
                         case_name);

// The exercise's key, and Etape4.bin holding `text` then the given records.
void write_exercise(const scratch_directory& dir, const std::string& text,
                    const std::vector<std::int64_t>& more = {}) {
    write_file(dir.work() / "etape3.conf", "n = 7342553\ne = 3715013\nd = 40973\n");
    write_file(dir.root() / "text", text);
    ASSERT_EQ(dir.run("chiffre", "-o Etape4.bin", dir.root() / "text").status, 0);
    write_file(dir.work() / "Etape4.bin", read_file(dir.work() / "Etape4.bin") + records(more));
}

TEST(casse, leaves_out_the_records_of_no_byte_and_says_so_once) {
    scratch_directory dir;
    write_exercise(dir, "Bravo", {7342553, 5, 7342553});
    const auto got = dir.run("casse", "");
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.out, "Bravo");
    EXPECT_EQ(got.err,
              "casse: warning: 3 records of Etape4.bin are the record of no byte under n = "
              "7342553 and e = 3715013, the first is record 6, c = 7342553; they were left out\n");
}

TEST(casse, says_when_it_reads_etape4_bin_while_records_wait_on_standard_input) {
    scratch_directory dir;
    write_exercise(dir, "Bravo");
    write_file(dir.root() / "piped", read_file(dir.work() / "Etape4.bin"));
    const auto got = dir.run("casse", "", dir.root() / "piped");
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.out, "Bravo");
    EXPECT_EQ(got.err,
              "casse: warning: standard input was not read, since casse reads Etape4.bin when no "
              "file is named; give - to read standard input\n");
    EXPECT_EQ(dir.run("casse", "-", dir.root() / "piped").err, "");
}

struct nothing_case {
    const char* name;
    std::string bytes;
    std::string message;
};

const nothing_case nothing_cases[] = {
    {"an_empty_file", "", "casse: nothing was found: Etape4.bin holds no record\n"},
    {"less_than_a_record", "abc",
     "casse: nothing was found: Etape4.bin holds 3 bytes, less than one 8-byte record\n"},
    {"records_of_another_key", records({7342553, 7342554}),
     "casse: nothing was found: no record of Etape4.bin is the record of a byte under n = "
     "7342553 and e = 3715013; was it encrypted with another key?\n"},
};

class casse_finding_nothing : public testing::TestWithParam<nothing_case> {};

TEST_P(casse_finding_nothing, says_so_with_status_1) {
    scratch_directory dir;
    write_file(dir.work() / "etape3.conf", "n = 7342553\ne = 3715013\n");
    write_file(dir.work() / "Etape4.bin", GetParam().bytes);
    // With no key, any record is some byte's: only no record at all is nothing.
    const bool no_record = GetParam().bytes.size() < 8;
    for (const char* how : {"", "--frequencies Etape4.bin"}) {
        if (!no_record && std::string(how) != "") continue;
        const auto got = dir.run("casse", how);
        EXPECT_EQ(got.status, 1) << how;
        EXPECT_EQ(got.out, "") << how;
        EXPECT_EQ(got.err, GetParam().message) << how;
    }
}

INSTANTIATE_TEST_SUITE_P(cases, casse_finding_nothing, testing::ValuesIn(nothing_cases), case_name);

// Keys drawn as cle draws them, from 9 to 31 bits: the settings casse
// writes hold the primes and the key's own d. Under an emulator, where a
// process takes a hundred times longer to start, fewer; the unit tests
// factor a thousand there too.
#if defined(_WIN32) || defined(ETAPE3_LAUNCHER)
constexpr int factored_keys = 46;
#else
constexpr int factored_keys = 1000;
#endif

TEST(casse_factor, gives_p_q_and_d_of_a_thousand_random_keys) {
    scratch_directory dir;
    etape3::seeded_random random("casse --factor");
    for (int i = 0; i < factored_keys; ++i) {
        const int bits = 9 + i % 23;
        const auto key = etape3::random_key(bits, std::nullopt, std::ref(random));
        ASSERT_TRUE(key.ok());
        const etape3::key_pair& k = key.value();
        const auto got =
            dir.run("casse", "--factor -n " + std::to_string(k.n) + " -e " + std::to_string(k.e));
        ASSERT_EQ(got.status, 0) << "n = " << k.n << ": " << got.err;
        EXPECT_EQ(number_after(got.out, "# p = "), std::min(k.p, k.q)) << "n = " << k.n;
        EXPECT_EQ(number_after(got.out, " and q = "), std::max(k.p, k.q)) << "n = " << k.n;
        EXPECT_EQ(number_after(got.out, "\nd = "), k.d) << "n = " << k.n;
        EXPECT_EQ(number_after(got.out, "\nn = "), k.n);
        EXPECT_EQ(number_after(got.out, "\ne = "), k.e);
    }
}

TEST(casse_factor, writes_a_new_settings_file_that_etape3_decrypts_with) {
    scratch_directory dir;
    write_exercise(dir, "Bravo");
    fs::remove(dir.work() / "etape3.conf");
    const auto found = dir.run("casse", "--factor -n 7342553 -e 3715013 -o found.conf");
    ASSERT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.out, "");
    EXPECT_EQ(read_file(dir.work() / "found.conf"),
              "# A key found by casse, which factored n.\n"
              "# p = 2377 and q = 3089 are its primes; phi(n) = (p - 1)(q - 1) = 7337088.\n"
              "# lambda(n) = lcm(p - 1, q - 1) = 917136.\n"
              "n = 7342553\n"
              "# d is the inverse of e modulo phi(n): e * d = 1 modulo phi(n).\n"
              "e = 3715013\n"
              "d = 40973\n");
    EXPECT_EQ(dir.run("etape3", "-c found.conf -q").out, "Bravo");
    // Never over a file that is there.
    write_file(dir.work() / "found.conf", "mine");
    const auto again = dir.run("casse", "--factor -n 7342553 -e 3715013 -o found.conf");
    EXPECT_EQ(again.status, 2);
    EXPECT_NE(again.err, "");
    EXPECT_EQ(read_file(dir.work() / "found.conf"), "mine");
}

struct not_a_key_case {
    const char* name;
    std::string n;
    std::string message;
};

const not_a_key_case not_a_key_cases[] = {
    {"a_prime", "2147483647",
     "casse: n = 2147483647 is prime: it is no product of two distinct primes, and no key has "
     "it\n"},
    {"the_square_of_a_prime", "2147117569",
     "casse: n = 2147117569 = 46337 × 46337 is no product of two distinct primes, and no key "
     "has it\n"},
    {"three_primes", "1041537223",
     "casse: n = 1041537223 = 1009 × 1013 × 1019 is no product of two distinct primes, and no "
     "key has it\n"},
    {"one", "1", "casse: n = 1 has no prime factor: it is no product of two distinct primes\n"},
};

class casse_factor_of_no_key : public testing::TestWithParam<not_a_key_case> {};

TEST_P(casse_factor_of_no_key, tells_what_n_is_with_status_1) {
    scratch_directory dir;
    const auto got = dir.run("casse", "--factor -n " + GetParam().n);
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(cases, casse_factor_of_no_key, testing::ValuesIn(not_a_key_cases),
                         case_name);

struct usage_case {
    const char* name;
    std::string args;
    std::string message;
};

const usage_case usage_cases[] = {
    {"two_attacks", "--factor --audit -n 3233 -e 17",
     "casse: --factor, --frequencies and --audit are three attacks: give one of them at a time\n"},
    {"a_key_with_the_frequencies", "--frequencies -n 3233",
     "casse: --frequencies decrypts with no key at all: give it without -n, -e, -d, -c or -o\n"},
    {"an_unknown_language", "--frequencies --language de",
     "casse: --language 'de' is not known: give fr for French or en for English\n"},
    {"a_language_without_the_frequencies", "-n 3233 -e 17 --language fr",
     "casse: --language is the language of the text that --frequencies reads: give it with "
     "--frequencies\n"},
    {"an_output_without_factoring", "-n 3233 -e 17 -o k.conf",
     "casse: -o names the settings file that --factor writes: give it with --factor\n"},
    {"no_e", "-n 3233",
     "casse: the public exponent e is missing: give -e EXPONENT, or a line 'e = EXPONENT' in "
     "the settings file; only --factor can do without it\n"},
    {"no_n", "-e 17",
     "casse: the modulus n is missing: give -n MODULUS, or a line 'n = MODULUS' in etape3.conf "
     "(there is no such file here); n must be from 1 to 3037000500\n"},
    {"a_key_that_is_no_permutation", "-n 437 -e 2",
     "casse: n = 437 and e = 2 give the bytes 0x02 and 0x15 the same record 4: no text "
     "encrypted with them can be read back, so they are no public key\n"},
    {"an_e_with_no_inverse", "--factor -n 3233 -e 3",
     "casse: e = 3 has no inverse modulo phi(n) = 3120: both are multiples of 3, so no d undoes "
     "it and it is no public exponent of n\n"},
    {"a_d_that_does_not_undo_e", "--audit -n 3233 -e 17 -d 5",
     "casse: d = 5 does not undo e = 17: e * d mod lambda(n) = 85, not 1; the key's d is "
     "2753\n"},
    {"a_file_for_the_audit", "--audit -n 3233 -e 17 Etape4.bin",
     "casse: --factor and --audit read the key alone: give them without a file\n"},
};

class casse_usage : public testing::TestWithParam<usage_case> {};

TEST_P(casse_usage, is_refused_with_status_2_and_does_nothing) {
    scratch_directory dir;
    const auto got = dir.run("casse", GetParam().args);
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, GetParam().message);
    EXPECT_FALSE(fs::exists(dir.work() / "k.conf"));
}

INSTANTIATE_TEST_SUITE_P(cases, casse_usage, testing::ValuesIn(usage_cases), case_name);

std::size_t bytes_in_common(const std::string& a, const std::string& b) {
    std::size_t same = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        same += a[i] == b[i] ? 1 : 0;
    return same;
}

TEST(casse_frequencies, reads_a_french_letter_with_no_key_in_the_user_s_language) {
    scratch_directory dir;
    const std::string text = text_file("fr_lettre.txt").substr(0, 2000);
    write_file(dir.root() / "text", text);
    ASSERT_EQ(dir.run("chiffre", "-n 7426049 -e 65537 -o Etape4.bin", dir.root() / "text").status,
              0);
    const auto got = dir.run("casse", "--frequencies --language fr");
    EXPECT_EQ(got.status, 0) << got.err;
    ASSERT_EQ(got.out.size(), text.size());
    EXPECT_GE(bytes_in_common(got.out, text), 1960u);
    const scoped_environment french(
        std::vector<std::pair<std::string, std::string>>{{"LC_ALL", ""}, {"LANG", "fr_FR.UTF-8"}});
    EXPECT_EQ(dir.run("casse", "--frequencies").out, got.out);
}

// One student's sentence is too short for the frequencies: the guess is
// still written, and standard error says how far to trust it; a letter of
// 2,000 bytes needs no such word.
TEST(casse_frequencies, says_when_a_text_is_too_short_to_trust_its_guess) {
    scratch_directory dir;
    write_file(dir.root() / "text", text_file("fr_lettre.txt").substr(0, 121));
    ASSERT_EQ(dir.run("chiffre", "-n 7342553 -e 3715013 -o Etape4.bin", dir.root() / "text").status,
              0);
    const auto got = dir.run("casse", "--frequencies --language fr");
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.out.size(), 121u);
    EXPECT_EQ(got.err,
              "casse: warning: Etape4.bin holds 121 records, too few for the frequencies to tell "
              "the bytes apart: at this length the attack gets about 65% of them right, and from "
              "250 records on, 90% or more; what it wrote is its best guess, not the text\n");
    const scoped_environment french(
        std::vector<std::pair<std::string, std::string>>{{"LC_ALL", ""}, {"LANG", "fr_FR.UTF-8"}});
    EXPECT_NE(dir.run("casse", "--frequencies --language fr")
                  .err.find("l'attaque en trouve environ 65\xE2\x80\xAF%"),
              std::string::npos);
    write_file(dir.root() / "text", text_file("fr_lettre.txt").substr(0, 2000));
    ASSERT_EQ(dir.run("chiffre", "-n 7342553 -e 3715013 -o long.bin", dir.root() / "text").status,
              0);
    EXPECT_EQ(dir.run("casse", "--frequencies --language fr long.bin").err, "");
}

#ifndef _WIN32
// A device gives records without end: the attack stops at its bound, at
// once, rather than holding them all.
TEST(casse_frequencies, stops_at_its_bound_on_a_file_without_end) {
    scratch_directory dir;
    const auto got = dir.run_with_timeout("casse", "--frequencies /dev/zero");
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.err,
              "casse: /dev/zero holds more than 16777216 records, more than a text of a class: the "
              "frequency attack reads no more\n");
}
#endif

TEST(casse_frequencies, refuses_a_file_of_more_than_256_different_records) {
    scratch_directory dir;
    std::vector<std::int64_t> many;
    for (std::int64_t c = 0; c < 257; ++c)
        many.push_back(c);
    write_file(dir.work() / "Etape4.bin", records(many));
    const auto got = dir.run("casse", "--frequencies");
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.err,
              "casse: nothing was found: Etape4.bin holds more than 256 different records, so it "
              "is no text encrypted one byte at a time with one key\n");
}

TEST(casse_audit, tells_each_weakness_with_its_figure) {
    scratch_directory dir;
    const auto got = dir.run("casse", "--audit -n 3233 -e 17 -d 2753");
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_NE(got.out.find("weak: 25 residues m have m^e mod n = m"), std::string::npos);
    EXPECT_NE(got.out.find("Among the bytes: 0x00, 0x01, 0xB6."), std::string::npos);
    EXPECT_NE(got.out.find("sound: d = 2753 is above n^(1/4) / 3 = 2"), std::string::npos);
    EXPECT_NE(got.out.find("weak: |p - q| = 8 is below 2 n^(1/4) = 14"), std::string::npos);
    EXPECT_NE(got.out.find("sound: 255^e is above n"), std::string::npos);
    EXPECT_NE(got.out.find("2 weaknesses found"), std::string::npos);
    const auto cubes = dir.run("casse", "--audit -n 3036787969 -e 3");
    EXPECT_EQ(cubes.status, 0) << cubes.err;
    EXPECT_NE(cubes.out.find("weak: 255^e is below n: every record is the plain power m^e"),
              std::string::npos);
}

}  // namespace
