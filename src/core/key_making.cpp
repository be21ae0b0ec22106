#include "key_making.hpp"

#include "limits.hpp"

namespace etape3 {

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

key_made key_from_primes(std::int64_t p, std::int64_t q, std::optional<std::int64_t> e,
                         private_modulo modulo) {
    for (const auto& [name, value] : {std::pair{'p', p}, std::pair{'q', q}}) {
        if (value < 2 || (value <= modulus_max / 2 && !is_prime(value))) {
            return key_refusal{.problem = key_problem::not_prime, .number = value, .prime = name};
        }
    }
    // Asked before p * q is made, which could wrap.
    if (p > modulus_max / q) return key_refusal{.problem = key_problem::product_above_max};
    if (p == q) return key_refusal{.problem = key_problem::same_primes, .number = p};
    const std::int64_t phi = (p - 1) * (q - 1);
    key_pair k{
        .p = p, .q = q, .n = p * q, .phi = phi, .lambda = phi / gcd(p - 1, q - 1), .e = 0, .d = 0};
    // chiffre needs n >= modulus_min_for_bytes, so that every byte value comes back.
    if (k.n < modulus_min_for_bytes)
        return key_refusal{.problem = key_problem::product_below_min, .number = k.n};
    k.e = e.value_or(default_public_exponent(k.phi));
    if (k.e < 2 || k.e >= k.phi)
        return key_refusal{
            .problem = key_problem::exponent_out_of_range, .number = k.e, .phi = k.phi};
    // Every phi(n) = (p - 1)(q - 1) is even, so an even e suits no key at all.
    if (k.e % 2 == 0) return key_refusal{.problem = key_problem::exponent_even, .number = k.e};
    // e is coprime to phi exactly when it is to lambda: both have the same prime factors.
    const auto d = inverse(k.e, modulo == private_modulo::lambda ? k.lambda : k.phi);
    if (!d) {
        return key_refusal{.problem = key_problem::exponent_not_coprime,
                           .number = k.e,
                           .phi = k.phi,
                           .common = gcd(k.e, k.phi)};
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

key_made random_key(int bits, std::optional<std::int64_t> e, const random_source& random,
                    private_modulo modulo) {
    if (e) {
        const std::int64_t most = random_key_exponent_max(bits);
        if (*e % 2 == 0) return key_refusal{.problem = key_problem::exponent_even, .number = *e};
        if (*e < 3 || *e > most) {
            return key_refusal{.problem = key_problem::exponent_unfit_for_size,
                               .number = *e,
                               .most = most,
                               .bits = bits};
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
    if (source_failed) return key_refusal{.problem = key_problem::random_source_failed};
    return key_refusal{.problem = key_problem::no_key_of_size,
                       .number = e.value_or(0),
                       .bits = bits,
                       .e_given = e.has_value()};
}

}  // namespace etape3
