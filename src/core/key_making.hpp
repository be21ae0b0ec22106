// Making an RSA key pair for an exercise: from two primes, or from random
// primes of a given size, with the textbook's e and d.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "expected.hpp"

namespace etape3 {

struct key_pair {
    std::int64_t p, q;
    std::int64_t n;       // p * q
    std::int64_t phi;     // (p - 1)(q - 1)
    std::int64_t lambda;  // lcm(p - 1, q - 1), which divides phi
    std::int64_t e;       // the public exponent, coprime to phi
    std::int64_t d;       // the private one: e * d = 1 modulo phi, or modulo lambda
};

// Why no key was made, with the numbers that tell it; the programs say it
// in words.
enum class key_problem {
    not_prime,                // number, named by prime ('p' or 'q'), is not prime
    product_above_max,        // p * q is above modulus_max
    same_primes,              // p = q = number
    product_below_min,        // p * q = number is below modulus_min_for_bytes
    exponent_out_of_range,    // e = number is below 2 or not below phi
    exponent_even,            // e = number is even, like every phi(n)
    exponent_not_coprime,     // e = number and phi share the factor common
    exponent_unfit_for_size,  // e = number is not odd from 3 to most, for bits
    no_key_of_size,           // no key of bits was drawn (for e = number when e_given)
    random_source_failed,     // the source of random values failed
    no_class_of_size,         // keys of bits have too few primes for a class of number
    no_traps_in_text,         // no key drawn put the traps into the records of student number
};

struct key_refusal {
    key_problem problem;
    std::int64_t number = 0;
    char prime = 0;
    std::int64_t phi = 0;
    std::int64_t common = 0;
    std::int64_t most = 0;
    int bits = 0;
    bool e_given = false;
};

using key_made = expected<key_pair, key_refusal>;

// What d is the inverse of e modulo: phi(n), as textbooks teach, or the
// smaller lambda(n) that real RSA uses. Either d undoes e.
enum class private_modulo { phi, lambda };

// Exact for every 64-bit value: trial division, for numbers below 2^31 the
// fastest exact test, where this is ever asked.
bool is_prime(std::int64_t x);

std::int64_t gcd(std::int64_t a, std::int64_t b);

// The inverse of a modulo m, from 1 to m - 1, when gcd(a, m) = 1.
std::optional<std::int64_t> inverse(std::int64_t a, std::int64_t m);

// The public exponent when none is given: 65537 when it is below phi and
// coprime to it, else the smallest prime that is.
std::int64_t default_public_exponent(std::int64_t phi);

// The key of primes p and q with e, or the default e when none is given;
// refuses what cannot make a usable key, with the numbers that show why.
key_made key_from_primes(std::int64_t p, std::int64_t q, std::optional<std::int64_t> e,
                         private_modulo modulo = private_modulo::phi);

// The largest public exponent that every key of random primes of `bits`
// bits can take: below the smallest phi(n) of that size, and odd, since
// every phi(n) is even. From 9 to 31 bits, 159 to 1073545215.
std::int64_t random_key_exponent_max(int bits);

// A uniform value from 0 to bound - 1, or nothing when the source failed.
using random_source = std::function<std::optional<std::uint64_t>(std::uint64_t)>;

// A uniform value from 0 to bound - 1 made of uniform 64-bit words, which
// word() gives, or nothing when it fails: words from the top incomplete
// multiple of bound are drawn again, so that no value comes more often.
template <class Words>
std::optional<std::uint64_t> uniform_below(std::uint64_t bound, Words&& word) {
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    for (;;) {
        const std::optional<std::uint64_t> x = word();
        if (!x) return std::nullopt;
        if (*x < limit) return *x % bound;
    }
}

// A key of two distinct random primes whose product has exactly `bits` bits,
// drawn again until e, when given, suits it. An e that no key of that size
// can take (even, below 3, above random_key_exponent_max) is refused before
// any draw, the same on every run. When the source fails, the search stops
// at once with random_source_failed.
key_made random_key(int bits, std::optional<std::int64_t> e, const random_source& random,
                    private_modulo modulo = private_modulo::phi);

}  // namespace etape3
