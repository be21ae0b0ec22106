// What every program refuses before doing any work, and what it refuses
// to overwrite, as a user meets it: the built programs, run in a directory
// of their own.
#include <gtest/gtest.h>

#include "case_name.hpp"

#include <filesystem>
#include <string>

#include "program_runner.hpp"

namespace {

using testing_support::case_name;
using testing_support::PrintTo;
using testing_support::read_file;
using testing_support::records;
using testing_support::scratch_directory;
using testing_support::write_file;

struct refusal_case {
    const char* name;
    const char* program;
    const char* conf = nullptr;  // etape3.conf, or nullptr for none
    const char* args;
    const char* err;  // the whole of standard error
};

// Each runs in a directory with Etape4.bin, existing.conf and a directory
// subdir, with the text "abc" as standard input.
const refusal_case refusal_cases[] = {
    {.name = "etape3_no_key_no_file",
     .program = "etape3",
     .args = "",
     .err = "etape3: the modulus n is missing: give -n MODULUS, or a line 'n = MODULUS' in "
            "etape3.conf "
            "(there is no such file here); n must be from 1 to 3037000500"
            "; this folder holds other settings files (existing.conf): give -c existing.conf, for "
            "instance\n"},
    {.name = "etape3_no_exponent",
     .program = "etape3",
     .conf = "n = 7342553\n",
     .args = "",
     .err = "etape3: the exponent d is missing: give -d EXPONENT, or a line 'd = EXPONENT' in "
            "etape3.conf; d must be from 1 to 9223372036854775807\n"},
    {.name = "etape3_modulus_zero",
     .program = "etape3",
     .conf = "n = 0\nd = 40973\n",
     .args = "",
     .err = "etape3: n = 0 from etape3.conf line 1 is not usable: the modulus n must be from 1 to "
            "3037000500\n"},
    {.name = "etape3_modulus_negative",
     .program = "etape3",
     .args = "-n -7342553 -d 40973",
     .err = "etape3: n = -7342553 from option -n is not usable: the modulus n must be from 1 to "
            "3037000500\n"},
    {.name = "etape3_modulus_too_large",
     .program = "etape3",
     .args = "-n 3037000501 -d 40973",
     .err = "etape3: n = 3037000501 from option -n is not usable: the modulus n must be from 1 to "
            "3037000500\n"},
    {.name = "etape3_exponent_zero",
     .program = "etape3",
     .conf = "n = 7342553\n\nd = 0\n",
     .args = "",
     .err = "etape3: d = 0 from etape3.conf line 3 is not usable: the exponent d must be from 1 to "
            "9223372036854775807\n"},
    {.name = "etape3_exponent_negative",
     .program = "etape3",
     .args = "-n 7342553 -d -1",
     .err = "etape3: d = -1 from option -d is not usable: the exponent d must be from 1 to "
            "9223372036854775807\n"},
    {.name = "etape3_bad_file_even_with_options",
     .program = "etape3",
     .conf = "n = 7342553\nd = forty\n",
     .args = "-n 7342553 -d 40973",
     .err = "etape3: etape3.conf line 2: the value of d 'forty' is not a decimal integer\n"},
    // A file that is present is valid, even where the command line overrides it.
    {.name = "etape3_overridden_modulus_zero_in_file",
     .program = "etape3",
     .conf = "n = 0\nd = 40973\n",
     .args = "-n 7342553 -d 40973",
     .err = "etape3: n = 0 from etape3.conf line 1 is not usable: the modulus n must be from 1 to "
            "3037000500\n"},
    {.name = "etape3_overridden_modulus_negative_in_file",
     .program = "etape3",
     .conf = "n = -5\n",
     .args = "-n 7342553 -d 40973",
     .err = "etape3: n = -5 from etape3.conf line 1 is not usable: the modulus n must be from 1 to "
            "3037000500\n"},
    {.name = "etape3_overridden_exponent_zero_in_file",
     .program = "etape3",
     .conf = "d = 0\n",
     .args = "-n 7342553 -d 40973",
     .err = "etape3: d = 0 from etape3.conf line 1 is not usable: the exponent d must be from 1 to "
            "9223372036854775807\n"},
    {.name = "etape3_settings_and_records_both_from_standard_input",
     .program = "etape3",
     .args = "-c - -",
     .err =
         "etape3: standard input cannot be both the settings file and the input: give the settings "
         "in a file\n"},
    {.name = "etape3_named_file_missing",
     .program = "etape3",
     .args = "-c absent.conf",
     .err = "etape3: absent.conf: No such file or directory\n"},
    {.name = "etape3_unknown_option",
     .program = "etape3",
     .args = "-n 7342553 -d 40973 --verbose",
     .err = "etape3: unknown option '--verbose'\nTry 'etape3 --help' for more information.\n"},
    {.name = "etape3_option_without_value",
     .program = "etape3",
     .args = "-n 7342553 -d",
     .err = "etape3: option -d needs a value\nTry 'etape3 --help' for more information.\n"},
    {.name = "etape3_value_not_a_number",
     .program = "etape3",
     .args = "-n 7342553 -d 4e4",
     .err = "etape3: the value of option -d '4e4' is not a decimal integer\n"},
    {.name = "etape3_two_files",
     .program = "etape3",
     .args = "-n 7342553 -d 40973 Etape4.bin other.bin",
     .err = "etape3: unexpected argument 'other.bin'\nTry 'etape3 --help' for more information.\n"},
    {.name = "chiffre_no_key",
     .program = "chiffre",
     .args = "",
     .err = "chiffre: the modulus n is missing: give -n MODULUS, or a line 'n = MODULUS' in "
            "etape3.conf "
            "(there is no such file here); n must be from 256 to 3037000500"
            "; this folder holds other settings files (existing.conf): give -c existing.conf, for "
            "instance\n"},
    {.name = "chiffre_no_exponent",
     .program = "chiffre",
     .args = "-n 7342553",
     .err = "chiffre: the exponent e is missing: give -e EXPONENT, or a line 'e = EXPONENT' in "
            "etape3.conf (there is no such file here); e must be from 1 to 9223372036854775807"
            "; this folder holds other settings files (existing.conf): give -c existing.conf, for "
            "instance\n"},
    {.name = "chiffre_modulus_below_a_byte",
     .program = "chiffre",
     .args = "-n 255 -e 3",
     .err = "chiffre: n = 255 from option -n is not usable: the modulus n must be from 256 to "
            "3037000500\n"},
    {.name = "chiffre_modulus_too_large",
     .program = "chiffre",
     .args = "-n 3037000501 -e 3",
     .err =
         "chiffre: n = 3037000501 from option -n is not usable: the modulus n must be from 256 to "
         "3037000500\n"},
    {.name = "chiffre_exponent_zero",
     .program = "chiffre",
     .args = "-n 7342553 -e 0",
     .err = "chiffre: e = 0 from option -e is not usable: the exponent e must be from 1 to "
            "9223372036854775807\n"},
    {.name = "chiffre_settings_from_the_text_s_standard_input",
     .program = "chiffre",
     .args = "-c -",
     .err = "chiffre: standard input cannot be both the settings file and the input: give the "
            "settings "
            "in a file\n"},
    {.name = "chiffre_private_exponent_option",
     .program = "chiffre",
     .args = "-n 7342553 -d 40973",
     .err = "chiffre: unknown option '-d': etape3 takes it (the private exponent d, "
            "which decrypts), not chiffre\nTry 'chiffre --help' for more information.\n"},
    {.name = "cle_p_without_q",
     .program = "cle",
     .args = "-p 61",
     .err = "cle: -p is given without -q: give both primes, or neither for random ones\n"},
    {.name = "cle_q_without_p",
     .program = "cle",
     .args = "-q 53",
     .err = "cle: -q is given without -p: give both primes, or neither for random ones\n"},
    {.name = "cle_p_not_prime",
     .program = "cle",
     .args = "-p 2379 -q 3089",
     .err = "cle: p = 2379 is not prime: p and q must be two distinct primes\n"},
    {.name = "cle_q_one",
     .program = "cle",
     .args = "-p 61 -q 1",
     .err = "cle: q = 1 is not prime: p and q must be two distinct primes\n"},
    {.name = "cle_p_equals_q",
     .program = "cle",
     .args = "-p 61 -q 61",
     .err = "cle: p and q are both 61: p and q must be two distinct primes\n"},
    {.name = "cle_n_too_small",
     .program = "cle",
     .args = "-p 11 -q 13",
     .err = "cle: p * q = 143 is too small: n = p * q must be from 256 to 3037000500\n"},
    {.name = "cle_n_too_large",
     .program = "cle",
     .args = "-p 65537 -q 65539",
     .err = "cle: p * q is above 3037000500: n = p * q must be from 256 to 3037000500\n"},
    {.name = "cle_e_one",
     .program = "cle",
     .args = "-p 61 -q 53 -e 1",
     .err = "cle: e = 1 is not usable: e must be odd and from 3 to 3119, below phi(n) = (p - 1)(q "
            "- 1) = "
            "3120\n"},
    {.name = "cle_e_phi",
     .program = "cle",
     .args = "-p 61 -q 53 -e 3120",
     .err = "cle: e = 3120 is not usable: e must be odd and from 3 to 3119, below phi(n) = (p - "
            "1)(q - 1) = "
            "3120\n"},
    {.name = "cle_e_not_coprime",
     .program = "cle",
     .args = "-p 61 -q 53 -e 39",
     .err = "cle: e = 39 is not coprime to phi(n) = (p - 1)(q - 1) = 3120 (both are multiples of "
            "39): e "
            "must be coprime to phi(n)\n"},
    {.name = "cle_e_even",
     .program = "cle",
     .args = "-e 4",
     .err = "cle: e = 4 is even, like every phi(n) = (p - 1)(q - 1): e must be odd and coprime to "
            "phi(n)\n"},
    {.name = "cle_bits_too_few",
     .program = "cle",
     .args = "--bits 8",
     .err = "cle: the value 8 of option --bits is not usable: the number of bits of n must be from "
            "9 to "
            "31\n"},
    {.name = "cle_bits_too_many",
     .program = "cle",
     .args = "--bits=32",
     .err =
         "cle: the value 32 of option --bits is not usable: the number of bits of n must be from "
         "9 to "
         "31\n"},
    {.name = "cle_bits_with_primes",
     .program = "cle",
     .args = "-p 61 -q 53 --bits 12",
     .err = "cle: --bits is for random primes: give -p and -q, or --bits, not both\n"},
    {.name = "cle_existing_file",
     .program = "cle",
     .args = "-o existing.conf",
     .err = "cle: existing.conf: the file exists; cle never overwrites a file\n"},
    {.name = "cle_existing_directory",
     .program = "cle",
     .args = "-o subdir",
     .err = "cle: subdir: is a directory; give the name of a new file\n"},
    {.name = "cle_new_directory_name",
     .program = "cle",
     .args = "-o newdir/",
     .err = "cle: newdir/: is a directory; give the name of a new file\n"},
    // Refused by a rule of e and the size alone, the same on every run.
    {.name = "cle_e_above_every_phi_of_the_size",
     .program = "cle",
     .args = "--bits 9 -e 65537",
     .err = "cle: e = 65537 is not usable for a key of 9 bits: e must be odd and from 3 to 159\n"},
    {.name = "cle_e_one_with_random_primes",
     .program = "cle",
     .args = "-e 1",
     .err = "cle: e = 1 is not usable for a key of 23 bits: e must be odd and from 3 to 4182015\n"},
    {.name = "cle_p_beyond_64_bits",
     .program = "cle",
     .args = "-p 99999999999999999999 -q 53",
     .err =
         "cle: p = 99999999999999999999 from option -p is not usable: p and q must be two distinct "
         "primes, with p * q from 256 to 3037000500\n"},
    {.name = "cle_e_beyond_64_bits",
     .program = "cle",
     .args = "-e -99999999999999999999",
     .err = "cle: e = -99999999999999999999 from option -e is not usable: e must be odd, from 3 to "
            "phi(n) - 1, "
            "and coprime to phi(n) = (p - 1)(q - 1)\n"},
    {.name = "cle_option_of_etape3",
     .program = "cle",
     .args = "-n 3233",
     .err = "cle: unknown option '-n': etape3 takes it (the modulus n of a key), not "
            "cle\nTry 'cle --help' for more information.\n"},
    {.name = "cle_unknown_option",
     .program = "cle",
     .args = "-x 3233",
     .err = "cle: unknown option '-x'\nTry 'cle --help' for more information.\n"},
};

class refusals : public testing::TestWithParam<refusal_case> {};

TEST_P(refusals, come_before_any_work_with_status_2_and_a_line_that_says_why) {
    const refusal_case& c = GetParam();
    scratch_directory dir;
    write_file(dir.work() / "Etape4.bin", records({3}));
    write_file(dir.work() / "existing.conf", "mine\n");
    std::filesystem::create_directory(dir.work() / "subdir");
    if (c.conf != nullptr) write_file(dir.work() / "etape3.conf", c.conf);
    write_file(dir.root() / "text", "abc");
    const auto got = dir.run(c.program, c.args, dir.root() / "text");
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, c.err);
    EXPECT_EQ(read_file(dir.work() / "existing.conf"), "mine\n");
}

INSTANTIATE_TEST_SUITE_P(cases, refusals, testing::ValuesIn(refusal_cases), case_name);

#ifndef _WIN32

struct into_input_case {
    const char* name;
    const char* program;
    const char* args;  // the redirections, onto the file `input`
    const char* err;
};

// The file size limit stops a regression early, before the disk is full.
const into_input_case into_input_cases[] = {
    {.name = "etape3_appending",
     .program = "etape3",
     .args = "-n 10 -d 1 input >> input",
     .err = "etape3: input: input file is output file\n"},
    {.name = "etape3_read_write",
     .program = "etape3",
     .args = "-n 10 -d 1 input 1<> input",
     .err = "etape3: input: input file is output file\n"},
    {.name = "chiffre_appending",
     .program = "chiffre",
     .args = "-n 3233 -e 17 < input >> input",
     .err = "chiffre: standard input: input file is output file\n"},
    {.name = "chiffre_read_write",
     .program = "chiffre",
     .args = "-n 3233 -e 17 < input 1<> input",
     .err = "chiffre: standard input: input file is output file\n"},
    {.name = "casse_appending",
     .program = "casse",
     .args = "-n 3233 -e 17 input >> input",
     .err = "casse: input: input file is output file\n"},
};

class output_into_the_input : public testing::TestWithParam<into_input_case> {};

TEST_P(output_into_the_input, is_refused_before_a_byte_is_written) {
    const into_input_case& c = GetParam();
    scratch_directory dir;
    const std::string input = records({3, 7});
    write_file(dir.work() / "input", input);
    const int status =
        dir.execute("ulimit -f 100; timeout 10 " + testing_support::program_command(c.program) +
                    " " + c.args + " 2> ../stderr");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(read_file(dir.root() / "stderr"), c.err);
    EXPECT_EQ(read_file(dir.work() / "input"), input);
}

INSTANTIATE_TEST_SUITE_P(cases, output_into_the_input, testing::ValuesIn(into_input_cases),
                         case_name);

#endif

}  // namespace
