// A record of Etape4.bin: 8 bytes holding one ciphertext, a two's-complement
// 64-bit integer, least significant byte first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace etape3 {

inline constexpr std::size_t record_size = 8;

inline std::int64_t record_value(const unsigned char* p) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < record_size; ++i)
        value |= std::uint64_t{p[i]} << (8 * i);
    return static_cast<std::int64_t>(value);
}

inline void write_record(unsigned char* p, std::int64_t ciphertext) {
    const auto value = static_cast<std::uint64_t>(ciphertext);
    for (std::size_t i = 0; i < record_size; ++i)
        p[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace etape3
