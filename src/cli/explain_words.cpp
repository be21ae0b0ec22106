#include "explain_words.hpp"

#include <string>

#include "locale.hpp"
#include "translation.hpp"

namespace etape3 {

explain_words explanation_words() {
    return {
        .header = std::string(
            tr("How to read it: each record holds the ciphertext c of one byte, and\n"
               "m = c^d mod n gives the byte back. Square-and-multiply reads the binary\n"
               "digits of d from the right, one a step, each worth 2^k. At every step nb\n"
               "is squared, so that it goes through c^1, c^2, c^4, c^8 ...; where the\n"
               "digit is 1, resultat is multiplied by nb, so that it is c to the power\n"
               "of the digits read so far, until it is c^d. Each row shows d, nb and\n"
               "resultat after its step, as the trace line \"d = ..., nb = ...,\n"
               "resultat = ...\" does.")),
        .record = std::string(tr("Record {0}: c = {1}, d = {2} = {3} in binary, n = {4}")),
        .not_ciphertext = std::string(
            tr("This c is negative or not below n, so no byte encrypted with this key gives it: "
               "its products are 64-bit integers, which wrap, and m is not c^d mod n.")),
        .step = std::string(tr("step")),
        .bit = std::string(tr("bit")),
        .unchanged = std::string(tr("{0} (unchanged)")),
        .unused = std::string(tr("{0} (never used)")),
        .plaintext = std::string(tr("m = {0}: the byte {1}")),
        .not_byte =
            std::string(tr("m = {0} is not a byte: is d right? Its low byte {1} is written")),
        .cost = std::string(tr("Work: {0} squarings and {1} multiplications, {3} operations, where "
                               "multiplying by c over and over would take d - 1 = {2}.")),
        .small_d = std::string(
            tr("With so small a d, the method saves nothing: {0} operations against {1}.\n"
               "It wins as d grows: the exercise's d = {2} takes {3} squarings and\n"
               "{4} multiplications, {5} operations, where multiplying by c over and\n"
               "over would take {6}.")),
        // TRANSLATORS: between groups of three digits in a count, as in 40,972.
        .thousands = std::string(tr(",")),
        .letter_starts = std::string(tr("{0}, the first byte of a letter in UTF-8")),
        .letter_continues = std::string(tr("{0}, a byte inside a letter in UTF-8")),
        .letter_ends = std::string(tr("{0}, the last byte of the letter {1}")),
    };
}

worksheet_words worksheet_words_of_language(text_encoding encoding) {
    return {
        // TRANSLATORS: the language of the worksheet's page, for its lang attribute.
        .language = std::string(tr("en")),
        .charset = encoding == text_encoding::utf8     ? "utf-8"
                   : encoding == text_encoding::latin1 ? "iso-8859-1"
                                                       : "us-ascii",
        .title = std::string(tr("Square-and-multiply, record {0} of {1}")),
        .key = std::string(tr("c = {0}, d = {1} = {2} in binary, n = {3}")),
        .instructions = std::string(
            tr("Read the binary digits of d from the right, one a step. At each step, write the "
               "bit read, d without it, nb and resultat: nb is the square, modulo n, of the nb "
               "of the row above; where the bit is 1, resultat is the product, modulo n, of the "
               "resultat and the nb of the row above; where it is 0, resultat does not change. "
               "m is then the last resultat, and its low byte the byte written.")),
        .step = std::string(tr("step")),
        .bit = std::string(tr("bit")),
        .start = std::string(tr("start")),
        .plaintext = std::string(tr("m = {0}: the byte {1}")),
        .answers = std::string(tr("Answers")),
    };
}

}  // namespace etape3
