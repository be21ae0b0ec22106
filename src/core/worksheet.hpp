// A worksheet for one record: its table of square-and-multiply with the
// values left blank for a student to fill in, and after a page break the
// same table filled, as a page that any browser prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "mistakes.hpp"

namespace etape3 {

// The words of the worksheet, in the reader's language.
struct worksheet_words {
    std::string language;      // "fr", "en": the page's lang
    std::string charset;       // "utf-8", "iso-8859-1": the words' character set
    std::string title;         // {0} the record's number, {1} the file
    std::string key;           // {0} c, {1} d, {2} d in binary, {3} n
    std::string instructions;  // how to fill the table
    std::string step;          // the heading of the steps' column
    std::string bit;           // the heading of the bits' column
    std::string start;         // the row before the first step
    std::string plaintext;     // {0} m, {1} its byte: the line under the table
    std::string answers;       // the heading of the filled table
};

// The page of record `number` of file_name, whose ciphertext is c, under
// the key (n, d), in HTML: the one common format with a page break that
// prints the same from every browser, on machines where nothing can be
// installed. The byte shown is as byte_shower::show_alone shows it.
std::string worksheet(const worksheet_words& words, std::uint64_t number,
                      const std::string& file_name, std::int64_t c, std::int64_t n, std::int64_t d);

// A cell of the worksheet's table as a student fills it in: the value of
// d, nb or resultat after step `step` (from 1), held against the right one.
enum class worksheet_column : unsigned char { d, nb, resultat };

struct worksheet_row {
    std::int64_t d = 0, nb = 0, resultat = 0;
};

struct cell_verdict {
    bool right = false;
    std::int64_t answer = 0;  // the right value
    // Wrong, but what the step gives from the student's own row before it,
    // which is wrong: the mistake is there, not here.
    bool follows_a_wrong_row = false;
    // Wrong, as a known mistake of the method computes it.
    std::optional<mistake> because;
};

// The verdict on `value` in `column` after step `step` of c^d mod n, where
// `before` is the student's row before it when it is filled in whole.
// Steps past the last one have no right value: a verdict of wrong whose
// answer is 0.
cell_verdict check_cell(std::int64_t c, std::int64_t n, std::int64_t d, std::size_t step,
                        worksheet_column column, std::int64_t value,
                        const std::optional<worksheet_row>& before);

}  // namespace etape3
