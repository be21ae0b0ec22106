// etape3's trace and bytes, and what it warns of at the end: the built
// program in a directory of its own, checked on the bytes of standard
// output and error and the exit status.
#include <gtest/gtest.h>

#include "case_name.hpp"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "program_runner.hpp"
#include "record.hpp"
#include "reference.hpp"

namespace {

using testing_support::case_name;
using testing_support::PrintTo;

using reference::exercise_ciphertexts;
using testing_support::records;
using testing_support::scratch_directory;
using testing_support::write_file;

// With d = 1 each record gives one trace line and the plaintext is the
// ciphertext's remainder, so the expected bytes can be written out.
TEST(etape3, writes_each_trace_then_the_raw_low_byte_of_the_plaintext) {
    scratch_directory dir;
    write_file(dir.work() / "Etape4.bin", records({321, -3, 10, 0, 26, 13, 3037000566, INT64_MIN,
                                                   INT64_MAX, 0x0A0D1A0D0A1A0D0A}));
    const auto got = dir.run("etape3", "-n 3037000500 -d 1");
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.err,
              "etape3: warning: results that are not bytes (from 0 to 255): 5 of 10, the first "
              "in record 1; is d the private exponent of this n?\n"
              "etape3: warning: records that are not ciphertexts of this key (below 0, or not "
              "below n = 3037000500): 5 of 10, the first is record 2, c = -3; they were "
              "decrypted as they are, without reduction\n");
    EXPECT_EQ(got.out, std::string("d = 0, nb = 103041, resultat = 321\n"
                                   "A"
                                   "d = 0, nb = 9, resultat = -3\n"
                                   "\xFD"
                                   "d = 0, nb = 100, resultat = 10\n"
                                   "\n"
                                   "d = 0, nb = 0, resultat = 0\n") +
                           '\0' +
                           "d = 0, nb = 676, resultat = 26\n"
                           "\x1A"
                           "d = 0, nb = 169, resultat = 13\n"
                           "\r"
                           // not below n, and its square wraps: not reduced first
                           "d = 0, nb = -2746047760, resultat = 66\n"
                           "B"
                           "d = 0, nb = 0, resultat = -2891526308\n"
                           "\x5C"
                           "d = 0, nb = 1, resultat = 2891526307\n"
                           "\xA3"
                           // a record of line-end and end-of-file bytes, read whole
                           "d = 0, nb = 2375430568, resultat = 622914346\n"
                           "*");
}

TEST(etape3, decrypts_the_whole_records_and_warns_of_a_final_partial_one) {
    std::mt19937_64 random(7);
    for (const std::size_t whole : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
        for (std::size_t partial = 0; partial < etape3::record_size; ++partial) {
            SCOPED_TRACE(std::to_string(whole) + " records and " + std::to_string(partial) +
                         " bytes");
            std::vector<std::int64_t> ciphertexts;
            std::string expected;
            for (std::size_t i = 0; i < whole; ++i) {
                // The ciphertext of a byte under the exercise's key, e = 3715013.
                std::string unused;
                ciphertexts.push_back(reference::power(static_cast<std::int64_t>(random() % 256),
                                                       3715013, 7342553, unused));
                reference::decrypt(ciphertexts.back(), 40973, 7342553, expected);
            }
            scratch_directory dir;
            write_file(dir.work() / "Etape4.bin",
                       records(ciphertexts) + std::string(partial, '\x7F'));
            write_file(dir.work() / "etape3.conf", "n = 7342553\nd = 40973\n");
            const auto got = dir.run("etape3", "");
            EXPECT_EQ(got.status, 0);
            EXPECT_EQ(got.out, expected);
            const std::string bytes = std::to_string(partial) + (partial == 1 ? " byte" : " bytes");
            EXPECT_EQ(got.err,
                      whole == 0 && partial == 0
                          ? "etape3: warning: nothing was decrypted: Etape4.bin is empty\n"
                      : whole == 0 ? "etape3: warning: nothing was decrypted: Etape4.bin holds " +
                                         bytes + ", less than one 8-byte record\n"
                      : partial == 0 ? ""
                      : partial == 1
                          ? "etape3: warning: Etape4.bin ends with 1 byte that does not fill an "
                            "8-byte record; it was ignored\n"
                          : "etape3: warning: Etape4.bin ends with " + bytes +
                                " that do not fill an 8-byte record; they were ignored\n");
        }
    }
}

struct warning_case {
    const char* name;
    std::vector<std::int64_t> ciphertexts;
    const char* args;
    const char* err;  // standard error, whole
};

const warning_case warning_cases[] = {
    {.name = "right_key",
     .ciphertexts = exercise_ciphertexts("Bonjour"),
     .args = "-d 40973",
     .err = ""},
    {.name = "wrong_d",
     .ciphertexts = exercise_ciphertexts("Bonjour"),
     .args = "-d 40975",
     .err = "etape3: warning: results that are not bytes (from 0 to 255): 7 of 7, the first in "
            "record 1; is d the private exponent of this n?\n"},
    {.name = "minus_one_and_two_to_the_forty",
     .ciphertexts = {exercise_ciphertexts("A")[0], -1, std::int64_t{1} << 40},
     .args = "-d 40973",
     // (-1)^40973 is -1; 2^40 squared is 2^80, which wraps to 0, so m = 0.
     .err = "etape3: warning: results that are not bytes (from 0 to 255): 1 of 3, the first in "
            "record 2; is d the private exponent of this n?\n"
            "etape3: warning: records that are not ciphertexts of this key (below 0, or not "
            "below n = 7342553): 2 of 3, the first is record 2, c = -1; they were decrypted as "
            "they are, without reduction\n"},
    // -2 gives a negative m that is not -2: the warning must show c, not m.
    {.name = "minus_two_whose_plaintext_is_not_itself",
     .ciphertexts = {exercise_ciphertexts("A")[0], -2},
     .args = "-d 40973",
     .err = "etape3: warning: results that are not bytes (from 0 to 255): 1 of 2, the first in "
            "record 2; is d the private exponent of this n?\n"
            "etape3: warning: records that are not ciphertexts of this key (below 0, or not "
            "below n = 7342553): 1 of 2, the first is record 2, c = -2; they were decrypted as "
            "they are, without reduction\n"},
    {.name = "minus_two_quietly",
     .ciphertexts = {-2, exercise_ciphertexts("A")[0]},
     .args = "-q -d 40973",
     .err = "etape3: warning: results that are not bytes (from 0 to 255): 1 of 2, the first in "
            "record 1; is d the private exponent of this n?\n"
            "etape3: warning: records that are not ciphertexts of this key (below 0, or not "
            "below n = 7342553): 1 of 2, the first is record 1, c = -2; they were decrypted as "
            "they are, without reduction\n"},
    {.name = "quietly_too",
     .ciphertexts = {-1},
     .args = "-q -d 40973",
     .err = "etape3: warning: results that are not bytes (from 0 to 255): 1 of 1, the first in "
            "record 1; is d the private exponent of this n?\n"
            "etape3: warning: records that are not ciphertexts of this key (below 0, or not "
            "below n = 7342553): 1 of 1, the first is record 1, c = -1; they were decrypted as "
            "they are, without reduction\n"},
};

class etape3_warnings : public testing::TestWithParam<warning_case> {};

// The output stays what the arithmetic gives, and the status 0; the warning
// comes once, at the end.
TEST_P(etape3_warnings, tell_a_wrong_key_and_records_it_did_not_encrypt) {
    const warning_case& c = GetParam();
    scratch_directory dir;
    write_file(dir.work() / "Etape4.bin", records(c.ciphertexts));
    std::string expected;
    for (const std::int64_t ciphertext : c.ciphertexts) {
        std::string trace;
        const std::int64_t d = std::string(c.args).ends_with("40975") ? 40975 : 40973;
        reference::decrypt(ciphertext, d, 7342553, trace);
        expected += std::string(c.args).starts_with("-q") ? trace.substr(trace.size() - 1) : trace;
    }
    const auto got = dir.run("etape3", std::string("-n 7342553 ") + c.args);
    EXPECT_EQ(got.status, 0);
    EXPECT_TRUE(got.out == expected);
    EXPECT_EQ(got.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(cases, etape3_warnings, testing::ValuesIn(warning_cases), case_name);

}  // namespace
