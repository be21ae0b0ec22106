#include "etape3_options.hpp"

#include <algorithm>
#include <iterator>

#include "messages.hpp"
#include "shared_options.hpp"
#include "standard_streams.hpp"

namespace etape3 {

namespace {

constexpr option n_option = with_purpose(modulus_option(1), translatable("the modulus n of a key"));
constexpr option d_option = with_purpose(exponent_option("d", 'd', translatable("the exponent d")),
                                         translatable("the private exponent d, which decrypts"));
constexpr option e_setting = other_programs_setting("e", translatable("the public exponent e"));
constexpr option quiet_option{
    .name = "quiet",
    .letter = 'q',
    .long_name = "quiet",
    .purpose = translatable("the decrypted bytes alone, without the trace")};
constexpr option explain_option{.name = "explain",
                                .long_name = "explain",
                                .purpose = translatable("the decryption explained step by step")};
constexpr option worksheet_option{.name = "worksheet",
                                  .long_name = "worksheet",
                                  .kind = value_kind::integer,
                                  .metavar = translatable("RECORD"),
                                  .meaning = translatable("the record of the worksheet"),
                                  .min = 1,
                                  .value_optional = true};
constexpr option lesson_option{.name = "lesson",
                               .long_name = "lesson",
                               .purpose = translatable("a small decryption explained step by step"),
                               .needs_no_settings = true};
constexpr const option* options[] = {
    &n_option,     &d_option,       &e_setting,     &settings_file_option,
    &quiet_option, &explain_option, &lesson_option, &worksheet_option};

constexpr std::string_view usage = translatable(
    R"(Usage: etape3 [-n MODULUS] [-d EXPONENT] [-c FILE | --config FILE] [-q | --explain] [FILE]
       etape3 --lesson
       etape3 [-n MODULUS] [-d EXPONENT] [-c FILE] --worksheet[=RECORD] [FILE]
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
--explain shows the same computation step by step, with these words, and
--lesson explains this small one without any file.

Options:
  -n MODULUS         the modulus n, from 1 to {n_max}
  -d EXPONENT        the private exponent d, from 1 to {d_max}
  -c, --config FILE  read the settings from FILE instead of etape3.conf
  -q, --quiet        write the bytes alone, without the trace
      --explain      explain every record step by step, in place of the trace
      --lesson       explain 3^5 mod 100 step by step, reading no file or key
      --worksheet[=RECORD]
                     write a worksheet of record RECORD (1 by default) as an
                     HTML page: its table for a student to fill in, then the
                     answers after a page break (etape3 --worksheet > fiche.html)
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

std::string help() {
    return with_limits(tr(usage));
}

}  // namespace

const program_spec etape3_program{
    .name = "etape3", .usage = help, .options = options, .operands_max = 1};

// configure() has checked every range and that every required value is
// there, so the key is always one.
outcome<etape3_settings> etape3_settings_of(const values& all) {
    if (all.flag(lesson_option)) {
        const bool alone =
            std::all_of(std::begin(options), std::end(options), [&all](const option* o) {
                return o == &lesson_option || o == &explain_option || !all.flag(*o);
            });
        if (!alone || !all.operands().empty()) {
            return failure{exit_usage,
                           std::string(tr("--lesson explains 3^5 mod 100 by itself: give it "
                                          "alone, without a key, a settings file, a file or "
                                          "--quiet"))};
        }
        return etape3_settings{.k = *key::from(100, 5),
                               .mode = output_mode::explain,
                               .input = std::nullopt,
                               .settings_from_standard_input = false,
                               .lesson = true};
    }
    if (all.flag(worksheet_option) && (all.flag(quiet_option) || all.flag(explain_option))) {
        return failure{exit_usage, std::string(tr("--worksheet writes a page of its own: give "
                                                  "it without --quiet or --explain"))};
    }
    if (all.flag(quiet_option) && all.flag(explain_option)) {
        return failure{exit_usage,
                       std::string(tr("--quiet and --explain cannot be used together: "
                                      "the one writes no trace, the other explains it"))};
    }
    const output_mode mode = all.flag(worksheet_option) ? output_mode::worksheet
                             : all.flag(quiet_option)   ? output_mode::quiet
                             : all.flag(explain_option) ? output_mode::explain
                                                        : output_mode::trace;
    std::optional<std::string> input;
    if (!all.operands().empty()) input = all.operands().front();
    const auto settings_file = all.text(settings_file_option);
    return etape3_settings{
        .k = *key::from(*all.integer(n_option), *all.integer(d_option)),
        .mode = mode,
        .input = std::move(input),
        .settings_from_standard_input = settings_file && is_standard_stream(*settings_file),
        .lesson = false,
        .worksheet_record = static_cast<std::uint64_t>(all.integer(worksheet_option).value_or(0))};
}

}  // namespace etape3
