// What etape3 tells once a file is decrypted, in the user's language: a
// wrong key, records that the key did not make, text in place of records,
// nothing decrypted, a last incomplete record. The programs and the web
// page say the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "decrypt.hpp"

namespace etape3 {

struct decryption_end {
    record_findings found;
    key k;
    bool looks_like_text = false;  // the input's first read
    std::size_t trailing = 0;      // bytes of an incomplete last record
    std::string shown;             // the input, as messages name it
    bool is_stream = false;        // standard input, which may well be empty
};

// The warnings, each a sentence without the program's name, in the order
// in which they are given.
std::vector<std::string> decryption_warnings(const decryption_end& end);

// Under a modulus whose products a school calculator cannot multiply
// exactly, how to make a worksheet that can be done by hand; nothing under
// a small one.
std::optional<std::string> worksheet_warning(std::int64_t n);

}  // namespace etape3
