// Writes integers in decimal into a caller's buffer: the hot path of the
// trace, where printf's parsing of its format string would dominate.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace etape3 {

// The longest text write_decimal produces: "-9223372036854775808".
inline constexpr std::size_t decimal_max = 20;

namespace detail {

inline constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline constexpr std::uint64_t powers_of_ten[] = {
    1ULL,
    10ULL,
    100ULL,
    1000ULL,
    10000ULL,
    100000ULL,
    1000000ULL,
    10000000ULL,
    100000000ULL,
    1000000000ULL,
    10000000000ULL,
    100000000000ULL,
    1000000000000ULL,
    10000000000000ULL,
    100000000000000ULL,
    1000000000000000ULL,
    10000000000000000ULL,
    100000000000000000ULL,
    1000000000000000000ULL,
    10000000000000000000ULL,
};

// Number of decimal digits of x: log10 from the bit length (1233/4096 is
// close below log10(2)), corrected by one comparison. x | 1 has the digits
// of x, and makes 0 count as one digit.
template <class Unsigned>
inline int digit_count(Unsigned x) {
    const auto y = static_cast<Unsigned>(x | 1);
    const int guess = (static_cast<int>(std::bit_width(y)) * 1233) >> 12;
    return guess + (y >= powers_of_ten[guess] ? 1 : 0);
}

// Writes the digits of x so that they end at `end`, two at a time.
template <class Unsigned>
inline void write_digits(char* end, Unsigned x) {
    while (x >= 100) {
        end -= 2;
        std::memcpy(end, &digit_pairs[(x % 100) * 2], 2);
        x /= 100;
    }
    if (x >= 10) {
        std::memcpy(end - 2, &digit_pairs[x * 2], 2);
    } else {
        end[-1] = static_cast<char>('0' + x);
    }
}

template <class Unsigned>
inline char* write_unsigned(char* p, Unsigned x) {
    char* end = p + digit_count(x);
    write_digits(end, x);
    return end;
}

}  // namespace detail

// Writes v as printf's "%lld" would, at p, with no terminator; returns the
// end. p must have room for decimal_max characters. Magnitudes that fit in
// 32 bits, as every reduced value of a usable key does, take the cheaper
// 32-bit arithmetic.
inline char* write_decimal(char* p, std::int64_t v) {
    auto magnitude = static_cast<std::uint64_t>(v);
    if (v < 0) {
        *p++ = '-';
        magnitude = 0 - magnitude;
    }
    if (magnitude <= UINT32_MAX) {
        return detail::write_unsigned(p, static_cast<std::uint32_t>(magnitude));
    }
    return detail::write_unsigned(p, magnitude);
}

}  // namespace etape3
