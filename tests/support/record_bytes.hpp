// Ciphertexts as the bytes of an Etape4.bin, and back, for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record.hpp"

namespace testing_support {

// The bytes of an Etape4.bin holding these ciphertexts.
inline std::string records(const std::vector<std::int64_t>& ciphertexts) {
    std::string bytes(ciphertexts.size() * etape3::record_size, '\0');
    for (std::size_t i = 0; i < ciphertexts.size(); ++i) {
        etape3::write_record(reinterpret_cast<unsigned char*>(&bytes[i * etape3::record_size]),
                             ciphertexts[i]);
    }
    return bytes;
}

// The ciphertexts of the whole records in bytes.
inline std::vector<std::int64_t> ciphertexts(const std::string& bytes) {
    std::vector<std::int64_t> values;
    for (std::size_t at = 0; at + etape3::record_size <= bytes.size(); at += etape3::record_size) {
        values.push_back(etape3::record_value(reinterpret_cast<const unsigned char*>(&bytes[at])));
    }
    return values;
}

}  // namespace testing_support
