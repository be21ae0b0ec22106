#include "explanation.hpp"

#include <string>

#include "translation.hpp"

namespace etape3 {

explain_words explanation_words() {
    return {
        .header = std::string(
            tr("How to read it: each record holds the ciphertext c of one byte, and\n"
               "m = c^d mod n gives the byte back, by square-and-multiply. d is read in\n"
               "binary, from its lowest bit, one bit a step. At a bit 1, resultat becomes\n"
               "resultat * nb mod n; at a bit 0 it stays. Then nb becomes nb^2 mod n, and d\n"
               "loses that bit. Each row shows resultat, nb and d after its step: the\n"
               "numbers of the trace line \"d = ..., nb = ..., resultat = ...\". Products\n"
               "are 64-bit integers, which wrap when c is not below n.")),
        .record = std::string(tr("Record {0}: c = {1}, d = {2} = {3} in binary, n = {4}")),
        .step = std::string(tr("step")),
        .bit = std::string(tr("bit")),
        .unchanged = std::string(tr("{0} (unchanged)")),
        .plaintext = std::string(tr("m = {0}: the byte {1}")),
        .not_byte = std::string(tr("m = {0} is not a byte: its low byte {1} is written")),
        .letter_starts = std::string(tr("{0}, the first byte of a letter in UTF-8")),
        .letter_continues = std::string(tr("{0}, a byte inside a letter in UTF-8")),
        .letter_ends = std::string(tr("{0}, the last byte of the letter {1}")),
    };
}

}  // namespace etape3
