#include "instructions.hpp"

#include <cstdint>

#include "decrypt.hpp"
#include "limits.hpp"
#include "messages.hpp"
#include "record.hpp"

namespace etape3 {

namespace {

// The byte worked out: the first letter of "Bonjour".
constexpr unsigned char worked_byte = 'B';

std::string hex_bytes(const unsigned char* bytes, std::size_t size) {
    constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        if (i != 0) out += ' ';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

}  // namespace

std::string_view instructions_name() {
    // TRANSLATORS: the name of the instructions file in each student's
    // folder; a plain name, without accents, that every system takes.
    return tr("README.txt");
}

std::string instructions_text() {
    const key k = *key::from(exercise_n, exercise_d);
    const std::int64_t c = calculmodulo(worked_byte, exercise_e, k.n(), no_trace);
    unsigned char record[record_size];
    write_record(record, c);
    const std::string output = record_output(c, k);
    // The output as it is, each line indented; the byte ends it, on a line
    // of its own since the last trace line ends in a line feed.
    std::string shown = "  ";
    std::size_t lines = 0;
    for (const char ch : output) {
        shown += ch;
        if (ch == '\n') {
            shown += "  ";
            ++lines;
        }
    }
    shown += '\n';
    return fill(
        tr(R"(The exercise: decrypt Etape4.bin

This folder holds two files:
- Etape4.bin, a message encrypted with RSA one byte at a time. Each record
  is 8 bytes: the ciphertext c of one byte, a signed 64-bit integer, its
  lowest byte first (little-endian). Open the file in binary mode.
- etape3.conf, your key: the lines "n = ..." (the modulus) and "d = ..."
  (the private exponent). Each byte m comes back as m = c^d mod n.

Your program reads the records one after another and, for each, computes
c^d mod n by square-and-multiply, reading the bits of d from the right.
nb starts at c and resultat at 1; then, while d > 0, a step:
  1. if d is odd, sets resultat to resultat * nb mod n;
  2. halves d (d = d / 2);
  3. sets nb to nb * nb mod n;
  4. writes the line
       d = <d>, nb = <nb>, resultat = <resultat>
     and a line feed.
Once d is 0, it writes the byte m itself (the character, not its number),
with nothing after it. It writes nothing else on standard output: no
question, no title, no blank line. Compute with 64-bit integers (long long
in C).

One record worked out, under the key n = {0}, d = {1} (an example, not
your key). The record of the 8 bytes
  {2}
holds c = {3}, and the program writes these {4} lines, then the byte
{5} (m = {6}):

{7}
The first line of the next record comes right after the byte, with
nothing between them.
)"),
        {number(exercise_n), number(exercise_d), hex_bytes(record, record_size), number(c),
         number(static_cast<std::int64_t>(lines)),
         std::string{'\'', static_cast<char>(worked_byte), '\''}, number(worked_byte), shown});
}

}  // namespace etape3
