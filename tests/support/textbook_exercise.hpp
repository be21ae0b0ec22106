// An exercise under the textbook's key (n = 3233, e = 17, d = 2753), made
// by the independent model: the records of a text and the output expected
// of them, and a copy checked against it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "copy_check.hpp"
#include "record_bytes.hpp"
#include "reference.hpp"
#include "string_source.hpp"

namespace testing_support::textbook {

constexpr std::int64_t n = 3233, e = 17, d = 2753;
// d has 12 bits: each record writes 12 trace lines, and its byte starts
// the line after them.
constexpr unsigned steps = 12;

inline std::int64_t encrypted(unsigned char m) {
    std::string ignored;
    return reference::power(m, e, n, ignored);
}

inline std::string input_of(const std::string& text) {
    std::vector<std::int64_t> ciphertexts;
    for (const char m : text)
        ciphertexts.push_back(encrypted(static_cast<unsigned char>(m)));
    return records(ciphertexts);
}

inline std::string expected_of(const std::string& text) {
    std::string out;
    for (const char m : text)
        reference::decrypt(encrypted(static_cast<unsigned char>(m)), d, n, out);
    return out;
}

inline etape3::copy_check checked(const std::string& input, const std::string& copy) {
    string_source in(input), received(copy);
    return etape3::check_copy(in, *etape3::key::from(n, d), received);
}

// The copy with `from` replaced by `to` in its line number `line`, from 1.
inline std::string edited(std::string copy, std::uint64_t line, const std::string& from,
                          const std::string& to) {
    std::size_t at = 0;
    for (std::uint64_t l = 1; l < line; ++l)
        at = copy.find('\n', at) + 1;
    return copy.replace(copy.find(from, at), from.size(), to);
}

}  // namespace testing_support::textbook
