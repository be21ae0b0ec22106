// chiffre: encrypts standard input into Etape4.bin records, c = m^e mod n
// for every byte m.
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <variant>

#include "calculmodulo.hpp"
#include "keys.hpp"
#include "output.hpp"
#include "platform.hpp"
#include "record.hpp"
#include "reporting.hpp"
#include "startup.hpp"

namespace etape3 {
namespace {

constexpr std::string_view program = "chiffre";

constexpr std::string_view usage =
    R"(Usage: chiffre [-n MODULUS] [-e EXPONENT] [-c FILE | --config FILE] < TEXT > Etape4.bin
       chiffre --help | --version

Encrypts standard input for etape3, one byte at a time with textbook RSA:
every byte m becomes one 8-byte record, the little-endian signed 64-bit
ciphertext c = m^e mod n (0 <= c < n). It writes no trace.

Options:
  -n MODULUS         the modulus n, from 256 to 3037000500
  -e EXPONENT        the public exponent e, from 1 to 9223372036854775807
  -c, --config FILE  read the settings from FILE instead of etape3.conf
  -h, --help         show this help and exit
      --version      show the version and exit

Settings file: etape3.conf in the current directory, read when it exists,
in the format of etape3's: lines "n = ..." and "e = ..." (a "d = ..." line,
the private exponent, is allowed and ignored). Options take precedence.

Round trip: with n = p*q for primes p and q, and e*d = 1 modulo
lcm(p-1, q-1),
  chiffre -n N -e E < text > Etape4.bin && etape3 -n N -d D
shows every byte of text, in order, each after its record's trace. The
exercise's key is n = 7342553, e = 3715013, d = 40973.

Exit status:
  0  all of standard input was encrypted
  1  standard input could not be read, or the output could not be written
  2  bad usage or settings, or standard output is a terminal
)";

// A byte's record depends on nothing else: all 256 are computed once.
using record_table = std::array<std::array<unsigned char, record_size>, 256>;

record_table encrypted_bytes(const key_values& k) {
    record_table table{};
    for (std::size_t m = 0; m < table.size(); ++m) {
        const auto c = calculmodulo(static_cast<std::int64_t>(m), k.exponent, k.modulus,
                                    [](std::int64_t, std::int64_t, std::int64_t) {});
        write_record(table[m].data(), c);
    }
    return table;
}

int encrypt(const key_values& k) {
    const record_table table = encrypted_bytes(k);
    descriptor_sink sink(platform::standard_output);
    output_buffer out(sink);
    unsigned char text[1 << 14];
    for (;;) {
        out.flush();  // before waiting for more text
        if (out.failed()) break;
        const std::ptrdiff_t got = platform::read_some(platform::standard_input, text, sizeof text);
        if (got < 0) {
            const int error = errno;
            if (const int status = finish_output(program, out, sink); status != exit_success)
                return status;
            return report(program,
                          {exit_failure, "standard input: " + platform::error_text(error)});
        }
        if (got == 0) break;
        for (std::ptrdiff_t i = 0; i < got; ++i) {
            char* p = out.room(record_size);
            std::memcpy(p, table[text[i]].data(), record_size);
            out.commit(p + record_size);
        }
    }
    return finish_output(program, out, sink);
}

}  // namespace
}  // namespace etape3

int main(int argc, char** argv) {
    using namespace etape3;
    platform::use_binary_standard_streams();
    const auto started =
        start({program, usage, encryption_modulus, public_exponent}, arguments(argc, argv));
    if (const int* status = std::get_if<int>(&started)) return *status;
    if (platform::is_terminal(platform::standard_output)) {
        return report(program, {exit_usage,
                                "standard output is a terminal; redirect it to a file: chiffre "
                                "... < text > Etape4.bin"});
    }
    return encrypt(std::get<key_values>(started));
}
