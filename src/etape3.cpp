// etape3: decrypts Etape4.bin, showing the square-and-multiply arithmetic of
// every character.
#include <cerrno>
#include <string>
#include <variant>

#include "decrypt.hpp"
#include "input.hpp"
#include "output.hpp"
#include "platform.hpp"
#include "reporting.hpp"
#include "startup.hpp"

namespace etape3 {
namespace {

constexpr std::string_view program = "etape3";
constexpr const char* input_file = "Etape4.bin";

constexpr std::string_view usage =
    R"(Usage: etape3 [-n MODULUS] [-d EXPONENT] [-c FILE | --config FILE]
       etape3 --help | --version

Decrypts Etape4.bin in the current directory: a file of 8-byte records, each
a little-endian signed 64-bit RSA ciphertext of one character. For every
record it prints one line per step of right-to-left square-and-multiply,
  d = <exponent left>, nb = <square>, resultat = <accumulator>
then the character itself: the low byte of nb^d mod n.

Options:
  -n MODULUS         the modulus n, from 1 to 3037000500
  -d EXPONENT        the private exponent d, from 1 to 9223372036854775807
  -c, --config FILE  read the settings from FILE instead of etape3.conf
  -h, --help         show this help and exit
      --version      show the version and exit

Settings file: etape3.conf in the current directory, read when it exists.
  # the key of the exercise
  n = 7342553
  d = 40973
Blank lines and lines starting with # are ignored; a line "e = ..." (the
public exponent, for chiffre) is allowed and ignored. Options given on the
command line take precedence over the file. There is no built-in key.

Exit status:
  0  the whole file was decrypted (a last incomplete record is ignored,
     with a warning)
  1  Etape4.bin could not be read, or the output could not be written
  2  bad usage or settings: nothing was decrypted
)";

failure input_failure(int error) {
    return {exit_failure, std::string(input_file) + ": " + platform::error_text(error)};
}

int decrypt_file(const key& k) {
    const int fd = platform::open_for_reading(input_file);
    if (fd < 0) return report(program, input_failure(errno));

    descriptor_sink sink(platform::standard_output);
    output_buffer out(sink);
    record_reader in(fd);
    decrypt_records(in, k, out, platform::is_terminal(platform::standard_output));
    platform::close_descriptor(fd);

    // What was decrypted is written out before any read error is reported.
    if (const int status = finish_output(program, out, sink); status != exit_success) return status;
    if (in.error() != 0) return report(program, input_failure(in.error()));
    if (in.trailing_bytes() > 0) {
        report(program, {exit_success, "warning: " + std::string(input_file) + " ends with " +
                                           std::to_string(in.trailing_bytes()) +
                                           " byte(s) that do not fill an 8-byte record; they "
                                           "were ignored"});
    }
    return exit_success;
}

}  // namespace
}  // namespace etape3

int main(int argc, char** argv) {
    using namespace etape3;
    platform::use_binary_standard_streams();
    const auto started =
        start({program, usage, decryption_modulus, private_exponent}, arguments(argc, argv));
    if (const int* status = std::get_if<int>(&started)) return *status;
    const key_values& k = std::get<key_values>(started);
    return decrypt_file(key{k.modulus, k.exponent});
}
