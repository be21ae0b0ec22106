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

// The most students a class may have, which cle's folders are numbered
// for (01 to 999).
inline constexpr std::int64_t class_students_max = 999;

// The exercise's own key: the lesson's small d is set beside its d, and a
// class's instructions work a record of it.
inline constexpr std::int64_t exercise_n = 7342553;
inline constexpr std::int64_t exercise_e = 3715013;
inline constexpr std::int64_t exercise_d = 40973;

// The largest product that a school calculator, of ten digits, shows
// exactly; a worksheet done by hand needs every (n - 1)^2 within it, which
// cle's keys of hand_key_bits give.
inline constexpr std::int64_t hand_product_max = 9'999'999'999;
inline constexpr int hand_key_bits = 16;
static_assert(((std::int64_t{1} << hand_key_bits) - 1) * ((std::int64_t{1} << hand_key_bits) - 1) <=
              hand_product_max);
static_assert(hand_key_bits >= random_bits_min);

}  // namespace etape3
