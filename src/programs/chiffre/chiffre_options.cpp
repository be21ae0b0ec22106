#include "chiffre_options.hpp"

#include "messages.hpp"
#include "shared_options.hpp"
#include "standard_streams.hpp"

namespace etape3 {

namespace {

// Every byte value must be below n to come back from decryption unchanged.
constexpr option n_option = modulus_option(modulus_min_for_bytes);
constexpr option d_setting = other_programs_setting("d", translatable("the private exponent d"));
constexpr option e_option = with_purpose(exponent_option("e", 'e', translatable("the exponent e")),
                                         translatable("the public exponent e, which encrypts"));
constexpr option output_option{.name = "o",
                               .letter = 'o',
                               .kind = value_kind::text,
                               .metavar = translatable("FILE"),
                               .purpose = translatable("the file that the records go to")};
constexpr const option* options[] = {&n_option, &d_setting, &e_option, &settings_file_option,
                                     &output_option};

constexpr std::string_view usage = translatable(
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

std::string help() {
    return with_limits(tr(usage));
}

}  // namespace

const program_spec chiffre_program{.name = "chiffre",
                                   .usage = help,
                                   .options = options,
                                   .operands_max = 1,
                                   .reads_standard_input = true};

// configure() has checked every range and that every required value is there.
outcome<chiffre_settings> chiffre_settings_of(const values& all) {
    std::optional<std::string> input;
    if (!all.operands().empty()) input = all.operands().front();
    return chiffre_settings{.n = *all.integer(n_option),
                            .e = *all.integer(e_option),
                            .input = std::move(input),
                            .output = output_file(all.text(output_option))};
}

}  // namespace etape3
