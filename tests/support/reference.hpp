// An independent model of the decryption, for comparing against: exact
// 128-bit products narrowed to their wrapped 64-bit value, remainders
// computed on magnitudes, and numbers formatted by snprintf.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace reference {

__extension__ typedef __int128 int128;
__extension__ typedef unsigned __int128 uint128;

inline std::int64_t wrapped_product(std::int64_t a, std::int64_t b) {
    const int128 exact = static_cast<int128>(a) * b;
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<uint128>(exact)));
}

// Truncated division's remainder: the magnitude's remainder, with the sign of a.
inline std::int64_t remainder(std::int64_t a, std::int64_t n) {
    const auto magnitude = static_cast<uint128>(a < 0 ? -static_cast<int128>(a) : a);
    const auto divisor = static_cast<uint128>(n < 0 ? -static_cast<int128>(n) : n);
    const auto r = static_cast<int128>(magnitude % divisor);
    return static_cast<std::int64_t>(a < 0 ? -r : r);
}

// Appends the trace of nb^d mod n to out and returns the result.
inline std::int64_t power(std::int64_t nb, std::int64_t d, std::int64_t n, std::string& out) {
    std::int64_t resultat = 1;
    for (; d > 0; d >>= 1) {
        if ((d & 1) != 0) resultat = remainder(wrapped_product(resultat, nb), n);
        nb = remainder(wrapped_product(nb, nb), n);
        char line[100];
        const int size = std::snprintf(line, sizeof line, "d = %lld, nb = %lld, resultat = %lld\n",
                                       static_cast<long long>(d >> 1), static_cast<long long>(nb),
                                       static_cast<long long>(resultat));
        out.append(line, static_cast<std::size_t>(size));
    }
    return resultat;
}

// What the program writes for one record: its trace, then the low byte.
inline void decrypt(std::int64_t ciphertext, std::int64_t d, std::int64_t n, std::string& out) {
    out += static_cast<char>(static_cast<unsigned char>(power(ciphertext, d, n, out) & 0xFF));
}

// The ciphertexts of bytes under the exercise's key, n = 7342553, e = 3715013.
inline std::vector<std::int64_t> exercise_ciphertexts(const std::string& text) {
    std::vector<std::int64_t> values;
    std::string unused;
    for (const char m : text)
        values.push_back(power(static_cast<unsigned char>(m), 3715013, 7342553, unused));
    return values;
}

}  // namespace reference
