// The numbers that make a key usable, in one place: the ranges that the
// programs check and that every message and help text shows.
#pragma once

#include <cstdint>

namespace etape3 {

// The largest modulus whose reduced values, below it, multiply without
// wrapping: (n - 1)^2 <= 2^63 - 1.
inline constexpr std::int64_t modulus_max = 3037000500;

// The smallest modulus under which every byte value, being below it, comes
// back from decryption unchanged: what chiffre and cle need.
inline constexpr std::int64_t modulus_min_for_bytes = 256;

inline constexpr std::int64_t exponent_min = 1;
inline constexpr std::int64_t exponent_max = INT64_MAX;

// The sizes of n that cle draws random primes for; 23 is the exercise's.
inline constexpr int random_bits_min = 9;
inline constexpr int random_bits_max = 31;
inline constexpr int random_bits_default = 23;

}  // namespace etape3
