#include "programs.hpp"

#include "limits.hpp"
#include "messages.hpp"

namespace etape3 {

namespace {

constexpr option settings_file{.name = "config",
                               .letter = 'c',
                               .long_name = "config",
                               .kind = value_kind::text,
                               .metavar = translatable("FILE"),
                               .meaning = translatable("the settings file"),
                               .names_settings_file = true};

constexpr option modulus(std::int64_t min) {
    return {.name = "n",
            .letter = 'n',
            .kind = value_kind::integer,
            .metavar = translatable("MODULUS"),
            .meaning = translatable("the modulus n"),
            .min = min,
            .max = modulus_max,
            .required = true,
            .in_settings_file = true};
}

constexpr option exponent(std::string_view name, char letter, std::string_view meaning) {
    return {.name = name,
            .letter = letter,
            .kind = value_kind::integer,
            .metavar = translatable("EXPONENT"),
            .meaning = meaning,
            .min = exponent_min,
            .max = exponent_max,
            .required = true,
            .in_settings_file = true};
}

// A setting of the shared settings file that is the other program's: read,
// and checked to be an integer, but not used.
constexpr option other_programs(std::string_view name, std::string_view meaning) {
    return {.name = name,
            .kind = value_kind::integer,
            .meaning = meaning,
            .on_command_line = false,
            .in_settings_file = true};
}

constexpr option etape3_n = modulus(1);
constexpr option etape3_d = exponent("d", 'd', translatable("the exponent d"));
constexpr option etape3_e = other_programs("e", translatable("the public exponent e"));
constexpr option etape3_quiet{.name = "quiet", .letter = 'q', .long_name = "quiet"};
constexpr option etape3_explain{.name = "explain", .long_name = "explain"};
constexpr const option* etape3_options[] = {&etape3_n,      &etape3_d,     &etape3_e,
                                            &settings_file, &etape3_quiet, &etape3_explain};

// Every byte value must be below n to come back from decryption unchanged.
constexpr option chiffre_n = modulus(modulus_min_for_bytes);
constexpr option chiffre_d = other_programs("d", translatable("the private exponent d"));
constexpr option chiffre_e = exponent("e", 'e', translatable("the exponent e"));
constexpr option chiffre_output{
    .name = "o", .letter = 'o', .kind = value_kind::text, .metavar = translatable("FILE")};
constexpr const option* chiffre_options[] = {&chiffre_n, &chiffre_d, &chiffre_e, &settings_file,
                                             &chiffre_output};

// cle checks its numbers itself, against one another.
constexpr option prime(std::string_view name, char letter) {
    return {.name = name,
            .letter = letter,
            .kind = value_kind::integer,
            .metavar = translatable("PRIME"),
            .usable = translatable("p and q must be two distinct primes, with p * q from "
                                   "{n_min_bytes} to {n_max}")};
}

constexpr option cle_p = prime("p", 'p');
constexpr option cle_q = prime("q", 'q');
constexpr option cle_e{
    .name = "e",
    .letter = 'e',
    .kind = value_kind::integer,
    .metavar = translatable("EXPONENT"),
    .usable =
        translatable("e must be from 2 to phi(n) - 1, and coprime to phi(n) = (p - 1)(q - 1)")};
constexpr option cle_bits{.name = "bits",
                          .long_name = "bits",
                          .kind = value_kind::integer,
                          .metavar = translatable("BITS"),
                          .meaning = translatable("the number of bits of n"),
                          .min = random_bits_min,
                          .max = random_bits_max};
constexpr option cle_output{
    .name = "o", .letter = 'o', .kind = value_kind::text, .metavar = translatable("FILE")};
constexpr option cle_lambda{.name = "lambda", .long_name = "lambda"};
constexpr option cle_students{.name = "students",
                              .long_name = "students",
                              .kind = value_kind::text,
                              .metavar = translatable("FILE")};
constexpr const option* cle_options[] = {&cle_p,      &cle_q,      &cle_e,       &cle_bits,
                                         &cle_output, &cle_lambda, &cle_students};

constexpr std::string_view etape3_usage = translatable(
    R"(Usage: etape3 [-n MODULUS] [-d EXPONENT] [-c FILE | --config FILE] [-q | --explain] [FILE]
       etape3 --help | --version

Decrypts FILE, or Etape4.bin in the current directory, or standard input
when FILE is -: a file of 8-byte records, each a little-endian signed 64-bit
RSA ciphertext c of one byte. For every record it computes m = c^d mod n by
right-to-left square-and-multiply, prints one line per step,
  d = <exponent left>, nb = <square>, resultat = <accumulator>
then writes the byte itself, the low byte of m.

Reading a line: each step takes the lowest bit of d. When it is 1, resultat
becomes resultat * nb mod n; then nb becomes nb * nb mod n, and d loses that
bit. The line shows d, nb and resultat after the step. 3^5 mod 100 (c = 3,
d = 5 = 101 in binary, n = 100) takes three steps and gives 43:
  d = 2, nb = 9, resultat = 3      bit 1: resultat = 1 * 3
  d = 1, nb = 81, resultat = 3     bit 0: resultat unchanged
  d = 0, nb = 61, resultat = 43    bit 1: resultat = 3 * 81 mod 100
--explain shows the same computation step by step, with these words.

Options:
  -n MODULUS         the modulus n, from 1 to {n_max}
  -d EXPONENT        the private exponent d, from 1 to {d_max}
  -c, --config FILE  read the settings from FILE instead of etape3.conf
  -q, --quiet        write the bytes alone, without the trace
      --explain      explain every record step by step, in place of the trace
  -h, --help         show this help and exit
      --version      show the version and exit
  --                 end of the options
Flags bundle (-qn 7342553), values may be attached (-n7342553,
--config=k.conf), and a long option may be shortened (--conf).

Settings file: etape3.conf in the current directory, read when it exists.
  # the key of the exercise
  n = 7342553   # the modulus
  d = 40973
Blank lines and text from a # at the start of a line, or after a blank, are
ignored; a line "e = ..." (the public exponent, for chiffre) is allowed and
ignored. UTF-8 and UTF-16 (with its byte-order mark) are both read. Options
given on the command line take precedence over the file, but a settings file
that is present is always read and must be valid, even when -n and -d give
the whole key. There is no built-in key. The key relation is e * d = 1
modulo phi(n) = (p - 1)(q - 1), or modulo lambda(n) = lcm(p - 1, q - 1).

Warnings, on standard error, once at the end: results that are not bytes
(a wrong key), records that are not ciphertexts of the key (negative, or not
below n), a last incomplete record, and standard input given but not read.

Exit status:
  0  the whole file was decrypted (warnings do not change it)
  1  the input could not be read, or the output could not be written, or
     the output is the input itself
  2  bad usage or settings: nothing was decrypted
)");

constexpr std::string_view chiffre_usage = translatable(
    R"(Usage: chiffre [-n MODULUS] [-e EXPONENT] [-c FILE | --config FILE] [-o OUT] [FILE]
       chiffre --help | --version

Encrypts FILE, or standard input when FILE is - or absent, for etape3, one
byte at a time with textbook RSA: every byte m becomes one 8-byte record,
the little-endian signed 64-bit ciphertext c = m^e mod n (0 <= c < n). The
records go to OUT, or to standard output, in binary. It writes no trace.

Options:
  -n MODULUS         the modulus n, from {n_min_bytes} to {n_max}
  -e EXPONENT        the public exponent e, from 1 to {d_max}
  -c, --config FILE  read the settings from FILE instead of etape3.conf
  -o OUT             write the records to OUT, replaced whole once all is
                     encrypted; - is standard output
  -h, --help         show this help and exit
      --version      show the version and exit
  --                 end of the options
Values may be attached (-n7342553, --config=k.conf), and a long option
may be shortened (--conf).

Settings file: etape3.conf in the current directory, read when it exists,
in the format of etape3's: lines "n = ..." and "e = ..." (a "d = ..." line,
the private exponent, is allowed and ignored). Options take precedence, but
a settings file that is present is always read and must be valid.

Round trip: with n = p*q for primes p and q, and e * d = 1 modulo
phi(n) = (p - 1)(q - 1), or modulo lambda(n) = lcm(p - 1, q - 1),
  chiffre -n N -e E -o Etape4.bin text && etape3 -n N -d D
shows every byte of text, in order, each after its record's trace. The
exercise's key is n = 7342553, e = 3715013, d = 40973.

Exit status:
  0  all of the text was encrypted
  1  the text could not be read, or the output could not be written, or
     the output is the input
  2  bad usage or settings, or standard output is a terminal
)");

constexpr std::string_view cle_usage = translatable(
    R"(Usage: cle [-p PRIME -q PRIME] [-e EXPONENT] [--bits BITS] [--lambda]
           [-o FILE] [--students FILE]
       cle --help | --version

Makes an RSA key pair for etape3 and chiffre. Two primes p and q give the
modulus n = p*q; the public exponent e is coprime to phi(n) = (p - 1)(q - 1);
the private exponent d is the inverse of e modulo phi(n), or modulo
lambda(n) = lcm(p - 1, q - 1) with --lambda, so that d undoes e:
(m^e)^d = m modulo n for every message m below n.

Options:
  -p PRIME, -q PRIME  the two primes, distinct, with n = p*q from {n_min_bytes} to
                      {n_max}; without them, two random primes
  -e EXPONENT         the public exponent, from 2 to phi(n) - 1 and coprime
                      to phi(n); by default 65537 when it is, else the
                      smallest prime that is
      --bits BITS     the size of n from random primes, from {bits_min} to {bits_max} bits
                      (default {bits_default}, the size of the exercise's key)
      --lambda        d modulo lambda(n), the smaller exponent of real RSA
  -o FILE             write the key to FILE, a new file that only its owner
                      can read; an existing file is never overwritten
      --students FILE also write FILE, a new settings file with n and d
                      alone, to hand out with Etape4.bin
  -h, --help          show this help and exit
      --version       show the version and exit
  --                  end of the options
Values may be attached (-p61, --bits=12), and a long option may be
shortened (--bi 12).

Output: a settings file, on standard output unless -o is given, with comment
lines giving p, q and phi(n) (and lambda(n) with --lambda), then the lines
"n = ", "e = " and "d = ". Each file is written whole or not at all. A new exercise:
  cle -o k.conf --students eleves.conf && chiffre -c k.conf -o Etape4.bin text
  etape3 -c eleves.conf

Exit status:
  0  the key was made
  1  the key could not be written
  2  bad usage or numbers that make no key, or FILE exists: nothing written
)");

std::string etape3_help() {
    return with_limits(tr(etape3_usage));
}
std::string chiffre_help() {
    return with_limits(tr(chiffre_usage));
}
std::string cle_help() {
    return with_limits(tr(cle_usage));
}

}  // namespace

const program_spec etape3_program{"etape3", etape3_help, etape3_options, 1};
const program_spec chiffre_program{"chiffre", chiffre_help, chiffre_options, 1, true};
const program_spec cle_program{"cle", cle_help, cle_options};

// configure() has checked every range and that every required value is there.
outcome<etape3_settings> etape3_settings_of(const values& given) {
    const auto k =
        key::usable(given.integer(etape3_n).value_or(0), given.integer(etape3_d).value_or(0));
    if (!k) return failure{exit_usage, std::string(tr("the key is not usable"))};
    if (given.flag(etape3_quiet) && given.flag(etape3_explain)) {
        return failure{exit_usage,
                       std::string(tr("--quiet and --explain cannot be used together: "
                                      "the one writes no trace, the other explains it"))};
    }
    std::optional<std::string> input;
    if (!given.operands().empty()) input = given.operands().front();
    return etape3_settings{.k = *k,
                           .quiet = given.flag(etape3_quiet),
                           .explain = given.flag(etape3_explain),
                           .input = std::move(input),
                           .settings_from_standard_input = given.text(settings_file) == "-"};
}

outcome<chiffre_settings> chiffre_settings_of(const values& given) {
    const auto n = given.integer(chiffre_n), e = given.integer(chiffre_e);
    if (!n || !e) return failure{exit_usage, std::string(tr("the key is not usable"))};
    std::optional<std::string> input;
    if (!given.operands().empty()) input = given.operands().front();
    return chiffre_settings{*n, *e, std::move(input), given.text(chiffre_output)};
}

outcome<cle_settings> cle_settings_of(const values& given) {
    return cle_settings{given.integer(cle_p),    given.integer(cle_q),   given.integer(cle_e),
                        given.integer(cle_bits), given.text(cle_output), given.text(cle_students),
                        given.flag(cle_lambda)};
}

}  // namespace etape3
