#include "key_making.hpp"

#include <string>

#include "limits.hpp"
#include "text.hpp"

namespace etape3 {

namespace {

std::string number(std::int64_t v) {
    return std::to_string(v);
}

// A key refused: the sentence, already in the user's language, with its values.
failure refused(std::string_view sentence, std::initializer_list<std::string_view> values) {
    return {exit_usage, fill(sentence, values)};
}

// Every phi(n) = (p - 1)(q - 1) is even, so an even e suits no key at all.
failure even_exponent(std::int64_t e) {
    return refused(tr("e = {0} is even, like every phi(n) = (p - 1)(q - 1): e must be odd and "
                      "coprime to phi(n)"),
                   {number(e)});
}

}  // namespace

bool is_prime(std::int64_t x) {
    if (x < 2) return false;
    if (x % 2 == 0) return x == 2;
    for (std::int64_t f = 3; f <= x / f; f += 2) {
        if (x % f == 0) return false;
    }
    return true;
}

std::int64_t gcd(std::int64_t a, std::int64_t b) {
    while (b != 0) {
        const std::int64_t r = a % b;
        a = b;
        b = r;
    }
    return a < 0 ? -a : a;
}

std::optional<std::int64_t> inverse(std::int64_t a, std::int64_t m) {
    // Extended Euclid on (a mod m, m): |coefficients| stay below m.
    std::int64_t r0 = m, r1 = ((a % m) + m) % m;
    std::int64_t t0 = 0, t1 = 1;
    while (r1 != 0) {
        const std::int64_t quotient = r0 / r1;
        const std::int64_t r2 = r0 - quotient * r1;
        const std::int64_t t2 = t0 - quotient * t1;
        r0 = r1, r1 = r2, t0 = t1, t1 = t2;
    }
    if (r0 != 1 || m < 2) return std::nullopt;
    return t0 < 0 ? t0 + m : t0;
}

std::int64_t default_public_exponent(std::int64_t phi) {
    constexpr std::int64_t usual = 65537;
    if (usual < phi && gcd(usual, phi) == 1) return usual;
    for (std::int64_t e = 3; e < phi; ++e) {
        if (is_prime(e) && gcd(e, phi) == 1) return e;
    }
    return 0;  // phi <= 2: no exponent at all, which n >= 256 rules out
}

outcome<key_pair> key_from_primes(std::int64_t p, std::int64_t q, std::optional<std::int64_t> e,
                                  private_modulo modulo) {
    for (const auto& [name, value] : {std::pair{"p", p}, std::pair{"q", q}}) {
        if (value < 2 || (value <= modulus_max / 2 && !is_prime(value))) {
            return refused(tr("{0} = {1} is not prime: p and q must be two distinct primes"),
                           {name, number(value)});
        }
    }
    if (p > modulus_max / q) {
        // chiffre needs n >= modulus_min_for_bytes, so that every byte value comes back.
        return refused(tr("p * q is above {0}: n = p * q must be from {1} to {0}"),
                       {number(modulus_max), number(modulus_min_for_bytes)});
    }
    if (p == q) {
        return refused(tr("p and q are both {0}: p and q must be two distinct primes"),
                       {number(p)});
    }
    const std::int64_t phi = (p - 1) * (q - 1);
    key_pair k{p, q, p * q, phi, phi / gcd(p - 1, q - 1), 0, 0};
    if (k.n < modulus_min_for_bytes) {
        return refused(tr("p * q = {0} is too small: n = p * q must be from {1} to {2}"),
                       {number(k.n), number(modulus_min_for_bytes), number(modulus_max)});
    }
    k.e = e.value_or(default_public_exponent(k.phi));
    if (k.e < 2 || k.e >= k.phi) {
        return refused(tr("e = {0} is not usable: e must be from 2 to {1}, below phi(n) = (p - "
                          "1)(q - 1) = {2}"),
                       {number(k.e), number(k.phi - 1), number(k.phi)});
    }
    if (k.e % 2 == 0) return even_exponent(k.e);
    // e is coprime to phi exactly when it is to lambda: both have the same prime factors.
    const auto d = inverse(k.e, modulo == private_modulo::lambda ? k.lambda : k.phi);
    if (!d) {
        return refused(
            tr("e = {0} is not coprime to phi(n) = (p - 1)(q - 1) = {1} (both are multiples of "
               "{2}): e must be coprime to phi(n)"),
            {number(k.e), number(k.phi), number(gcd(k.e, k.phi))});
    }
    k.d = *d;
    return k;
}

std::int64_t random_key_exponent_max(int bits) {
    // p has ceil(bits / 2) bits and q = n / p, so p + q < 3 * 2^ceil(bits / 2),
    // and phi(n) = n - (p + q) + 1 is above 2^(bits - 1) - 3 * 2^ceil(bits / 2).
    const std::int64_t bound =
        (std::int64_t{1} << (bits - 1)) - 3 * (std::int64_t{1} << ((bits + 1) / 2));
    return bound % 2 == 0 ? bound - 1 : bound;
}

outcome<key_pair> random_key(int bits, std::optional<std::int64_t> e, const random_source& random,
                             private_modulo modulo) {
    if (e) {
        const std::int64_t most = random_key_exponent_max(bits);
        if (*e % 2 == 0) return even_exponent(*e);
        if (*e < 3 || *e > most) {
            return refused(
                tr("e = {0} is not usable for a key of {1} bits: e must be odd and from 3 to {2}"),
                {number(*e), number(bits), number(most)});
        }
    }
    const std::int64_t low = std::int64_t{1} << (bits - 1), high = (std::int64_t{1} << bits) - 1;
    // p has half the bits, rounded up; q then fills [low, high] / p.
    const std::int64_t p_low = std::int64_t{1} << ((bits + 1) / 2 - 1);
    bool source_failed = false;
    // A random prime from `from` to `to`, 0 when none was drawn.
    const auto prime_from = [&](std::int64_t from, std::int64_t to) -> std::int64_t {
        const auto span = static_cast<std::uint64_t>(to - from + 1);
        for (int tries = 0; tries < 100000; ++tries) {
            const auto drawn = random(span);
            if (!drawn) {
                source_failed = true;
                return 0;
            }
            const std::int64_t x = from + static_cast<std::int64_t>(*drawn);
            if (is_prime(x)) return x;
        }
        return 0;
    };
    for (int tries = 0; tries < 100000; ++tries) {
        const std::int64_t p = prime_from(p_low, 2 * p_low - 1);
        if (source_failed) break;
        if (p == 0) continue;
        const std::int64_t q_low = (low + p - 1) / p, q_high = high / p;
        if (q_low > q_high) continue;
        const std::int64_t q = prime_from(q_low, q_high);
        if (source_failed) break;
        if (q == 0 || q == p) continue;
        // A given e that is not coprime to this phi(n): draw again.
        if (auto k = key_from_primes(p, q, e, modulo); k.ok()) return k;
    }
    if (source_failed)
        return failure{exit_failure, std::string(tr("the source of random numbers failed"))};
    if (e)
        return refused(tr("no key of {0} bits was found for e = {1}"), {number(bits), number(*e)});
    return refused(tr("no key of {0} bits was found"), {number(bits)});
}

}  // namespace etape3
