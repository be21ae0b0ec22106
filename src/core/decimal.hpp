// Writes integers in decimal into a caller's buffer: the hot path of the
// trace, where printf's parsing of its format string would dominate. Digits
// are made eight at a time in one 64-bit word.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace etape3 {

// Room that write_decimal may use at p: the length of "-9223372036854775808".
inline constexpr std::size_t decimal_max = 20;

namespace detail {

static_assert(std::endian::native == std::endian::little,
              "the digit words below are laid out for little-endian stores");

inline constexpr std::uint32_t powers_of_ten[] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000,
};

// Number of decimal digits of x: log10 from the bit length (1233/4096 is
// close below log10(2)), corrected by one comparison. x | 1 has the digits
// of x, and makes 0 count as one digit.
inline int digit_count(std::uint32_t x) {
    const std::uint32_t y = x | 1;
    const int guess = (static_cast<int>(std::bit_width(y)) * 1233) >> 12;
    return guess + (y >= powers_of_ten[guess] ? 1 : 0);
}

// The eight ASCII digits of x < 10^8, leading zeros included, first digit in
// the lowest byte. Each step splits every lane in two with a multiply-shift
// that divides exactly in its range: 4+4 digits in 32-bit lanes, 2+2 in
// 16-bit lanes, 1+1 in bytes.
inline std::uint64_t eight_digits(std::uint32_t x) {
    const std::uint64_t fours = (x / 10000) | (std::uint64_t{x % 10000} << 32);
    const std::uint64_t high_pairs = ((fours * 10486) >> 20) & 0x0000007F0000007FULL;
    const std::uint64_t pairs = high_pairs | ((fours - 100 * high_pairs) << 16);
    const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000FULL;
    const std::uint64_t digits = tens | ((pairs - 10 * tens) << 8);
    return digits + 0x3030303030303030ULL;
}

// x < 10^8 without leading zeros. Stores a whole word: needs 8 bytes at p.
inline char* write_up_to_eight(char* p, std::uint32_t x) {
    const int count = digit_count(x);
    const std::uint64_t word = eight_digits(x) >> (8 * (8 - count));
    std::memcpy(p, &word, sizeof word);
    return p + count;
}

inline char* write_eight(char* p, std::uint32_t x) {
    const std::uint64_t word = eight_digits(x);
    std::memcpy(p, &word, sizeof word);
    return p + 8;
}

// x < 100 without a leading zero. Stores two bytes: needs 2 bytes at p.
inline char* write_up_to_two(char* p, std::uint32_t x) {
    static constexpr char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    const bool one_digit = x < 10;
    std::memcpy(p, pairs + 2 * x + (one_digit ? 1 : 0), 2);
    return p + (one_digit ? 1 : 2);
}

inline char* write_unsigned(char* p, std::uint64_t x) {
    constexpr std::uint64_t e8 = 100000000;
    if (x < e8) return write_up_to_eight(p, static_cast<std::uint32_t>(x));
    if (x <= UINT32_MAX) {
        // Nine or ten digits, as the squares under a large modulus have: a
        // 32-bit quotient is cheaper than a 64-bit one, and below 43.
        const auto x32 = static_cast<std::uint32_t>(x);
        const std::uint32_t high = x32 / static_cast<std::uint32_t>(e8);
        p = write_up_to_two(p, high);
        return write_eight(p, x32 - high * static_cast<std::uint32_t>(e8));
    }
    if (x < e8 * e8) {
        p = write_up_to_eight(p, static_cast<std::uint32_t>(x / e8));
    } else {
        p = write_up_to_eight(p, static_cast<std::uint32_t>(x / (e8 * e8)));
        p = write_eight(p, static_cast<std::uint32_t>(x / e8 % e8));
    }
    return write_eight(p, static_cast<std::uint32_t>(x % e8));
}

}  // namespace detail

// Writes v as printf's "%lld" would, at p, with no terminator, and returns
// the end. It may store up to decimal_max bytes at p, past the end too.
inline char* write_decimal(char* p, std::int64_t v) {
    auto magnitude = static_cast<std::uint64_t>(v);
    if (v < 0) {
        *p++ = '-';
        magnitude = 0 - magnitude;
    }
    return detail::write_unsigned(p, magnitude);
}

}  // namespace etape3
