// Modular exponentiation by right-to-left square-and-multiply, reporting
// every iteration to a trace callback.
#pragma once

#include <cstdint>

namespace etape3 {

// Two's-complement product, wrapping modulo 2^64 like the cipher's integers;
// computed unsigned because signed overflow is undefined.
constexpr std::int64_t produit(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

// Truncated remainder, with the sign of the dividend. INT64_MIN % -1 would
// trap on x86-64; every remainder by -1 is 0, so it never gets computed.
constexpr std::int64_t reste(std::int64_t a, std::int64_t n) {
    return n == -1 ? 0 : a % n;
}

// A trace that shows nothing, for the results alone.
inline constexpr auto no_trace = [](std::int64_t, std::int64_t, std::int64_t) {};

// Raises nb to the power d modulo n: an std::int64_t other than 0, or a
// modulus (n >= 1), which gives the same remainders faster. After every
// iteration, trace(d, nb, resultat) receives the halved exponent, the new
// square and the accumulator. The base is not reduced before the first
// iteration and the result is not reduced after the last, so d <= 0 gives 1
// for any n.
template <class Modulus, class Trace>
constexpr std::int64_t calculmodulo(std::int64_t nb, std::int64_t d, const Modulus& n,
                                    Trace&& trace) {
    std::int64_t resultat = 1;
    while (d > 0) {
        if (d % 2 == 1) resultat = reste(produit(resultat, nb), n);
        d = d / 2;
        nb = reste(produit(nb, nb), n);
        trace(d, nb, resultat);
    }
    return resultat;
}

}  // namespace etape3
