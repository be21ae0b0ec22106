// A record of Etape4.bin: 8 bytes holding one ciphertext, a two's-complement
// 64-bit integer, least significant byte first.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace etape3 {

inline constexpr std::size_t record_size = 8;

inline std::int64_t record_value(const unsigned char* p) {
    std::uint64_t value = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // One load, where the compiler would not always merge the bytes' own.
        std::memcpy(&value, p, record_size);
    } else {
        for (std::size_t i = 0; i < record_size; ++i)
            value |= std::uint64_t{p[i]} << (8 * i);
    }
    return static_cast<std::int64_t>(value);
}

inline void write_record(unsigned char* p, std::int64_t ciphertext) {
    const auto value = static_cast<std::uint64_t>(ciphertext);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &value, record_size);
    } else {
        for (std::size_t i = 0; i < record_size; ++i)
            p[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

}  // namespace etape3
