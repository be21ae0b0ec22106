// Encrypting bytes into records, c = m^e mod n: a byte's record depends on
// nothing else, so the 256 of them are computed once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "calculmodulo.hpp"
#include "record.hpp"

namespace etape3 {

using record_table = std::array<std::array<unsigned char, record_size>, 256>;

inline record_table encrypted_bytes(std::int64_t n, std::int64_t e) {
    record_table table{};
    for (std::size_t m = 0; m < table.size(); ++m) {
        const auto c = calculmodulo(static_cast<std::int64_t>(m), e, n, no_trace);
        write_record(table[m].data(), c);
    }
    return table;
}

}  // namespace etape3
