// The decryption of a record written for a person to follow: each step of
// square-and-multiply with the bit of d it reads, its weight, and the
// powers of c that nb and resultat hold after it, then the plaintext, its
// byte shown visibly, and the work the method did.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "modulus.hpp"

namespace etape3 {

// The words of the explanation, in the reader's language: patterns whose
// values come in {0}, {1}, ...
struct explain_words {
    std::string header;            // once, before the first record
    std::string record;            // {0} its number, {1} c, {2} d, {3} d in binary, {4} n
    std::string not_ciphertext;    // under a record whose c is negative or not below n
    std::string step;              // the heading of the steps' column
    std::string bit;               // the heading of the bits' column
    std::string unchanged;         // {0} resultat, kept at a bit 0
    std::string unused;            // {0} the last square, which nothing reads
    std::string plaintext;         // {0} m, {1} its byte shown
    std::string not_byte;          // {0} m, {1} its low byte shown
    std::string cost;              // {0} squarings, {1} multiplications, {2} d - 1, {3} both
    std::string small_d;           // {0} operations, {1} d - 1, {2} a large d, {3} its
                                   // squarings, {4} its multiplications, {5} both, {6} its d - 1
    std::string thousands;         // between groups of three digits in a count: "40,972"
    std::string letter_starts;     // {0} the byte, first of a UTF-8 letter
    std::string letter_continues;  // {0} the byte, inside a UTF-8 letter
    std::string letter_ends;       // {0} the byte, {1} the letter it ends
};

// A byte as a reader can see it: 'A', '\n', 0x00. Bytes of a UTF-8 letter
// cut over several records are told as such, and the letter is shown once
// its last byte comes: in UTF-8 when the reader's terminal takes it, else
// by its code point alone.
class byte_shower {
  public:
    byte_shower(const explain_words& words, bool utf8) : words_(words), utf8_(utf8) {}
    std::string show(unsigned char byte);
    // A byte that is no part of a letter (the low byte of a result that is
    // not a byte): shown by itself, and any letter begun is given up.
    std::string show_alone(unsigned char byte);

  private:
    const explain_words& words_;
    bool utf8_;
    unsigned char letter_[4] = {};
    std::size_t have_ = 0, need_ = 0;  // bytes of the letter so far, and in all
};

// One step of square-and-multiply as the explanation shows it: the bit of
// d it reads, that bit's weight 2^k, and d, nb and resultat after it, with
// the powers of c that nb and resultat hold.
struct explained_step {
    std::string bit, weight, d, nb, resultat;
};

// One record's explanation, as values that a text or a table lays out.
struct explained_record {
    std::uint64_t number = 0;  // from 1
    std::string title;         // the record, c, d in binary, n
    std::string note;          // why c is no ciphertext of the key; empty when it is one
    std::vector<explained_step> steps;
    std::string plaintext;  // m and its byte shown
    std::string cost;       // the squarings and multiplications, beside d - 1
    std::int64_t m = 0;
};

// The work of square-and-multiply for an exponent d: a squaring for each of
// its binary digits (the last one made but never read) and a multiplication
// for each digit 1.
struct work_done {
    std::uint64_t squarings = 0, multiplications = 0;
    std::uint64_t operations() const { return squarings + multiplications; }
};
work_done work_of(std::int64_t d);

// After the explanation of a small d, where the method saves nothing, why
// it is still the one to use: its work for large_d beside large_d - 1.
std::string work_for_a_larger_d(const explain_words& words, std::int64_t d, std::int64_t large_d);

// Explains records one after another, numbering them from `first`.
class explainer {
  public:
    explainer(explain_words words, std::int64_t n, std::int64_t d, bool utf8,
              std::uint64_t first = 1)
        : words_(std::move(words)),
          n_(n),
          d_(d),
          shower_(words_, utf8),
          number_(first - 1),
          first_(first) {}

    // The explanation of the next record.
    explained_record explain(std::int64_t ciphertext);

    // Appends the explanation of the next record to out as text, preceded
    // by the header for the first; returns the record's plaintext.
    std::int64_t record(std::int64_t ciphertext, std::string& out);

    const explain_words& words() const { return words_; }

  private:
    explain_words words_;
    std::int64_t n_, d_;
    byte_shower shower_;
    std::uint64_t number_;
    std::uint64_t first_;
};

}  // namespace etape3
