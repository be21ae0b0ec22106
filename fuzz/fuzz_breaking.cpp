// The attacks' arithmetic on arbitrary keys: the factors of any usable n
// multiply back to it and are prime, the inverse that the extended
// Euclidean algorithm gives is one, an audit of any two primes runs without
// overflow, and the frequency attack on arbitrary records gives every
// distinct record a byte of its own. The first 16 bytes give n and e; the
// rest are records, at most 4096 of them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "breaking.hpp"
#include "key_making.hpp"
#include "limits.hpp"
#include "record.hpp"
#include "reference.hpp"
#include "substitution.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 * etape3::record_size) return -1;
    const auto n_bits = static_cast<std::uint64_t>(etape3::record_value(data));
    const auto e_bits = static_cast<std::uint64_t>(etape3::record_value(data + 8));
    const auto n = static_cast<std::int64_t>(1 + n_bits % etape3::modulus_max);
    const auto e = static_cast<std::int64_t>(e_bits >> 1 | 1);

    const etape3::factoring f = etape3::factor(n);
    std::int64_t product = 1;
    for (const std::int64_t p : f.primes) {
        if (!etape3::is_prime(p)) std::abort();
        product *= p;
    }
    if (product != n || !std::is_sorted(f.primes.begin(), f.primes.end())) std::abort();

    if (f.primes.size() == 2 && f.primes[0] != f.primes[1]) {
        const std::int64_t p = f.primes[0], q = f.primes[1], phi = (p - 1) * (q - 1);
        const etape3::euclid_table t = etape3::extended_euclid(e % phi == 0 ? 1 : e % phi, phi);
        if (t.inverse &&
            reference::remainder(reference::wrapped_product(*t.inverse, e % phi == 0 ? 1 : e % phi),
                                 phi) != 1 % phi)
            std::abort();
        (void)etape3::audit_key(p, q, e, t.inverse.value_or(1));
    }

    etape3::record_text text;
    data += 2 * etape3::record_size;
    size = std::min<std::size_t>(size - 2 * etape3::record_size, 4096 * etape3::record_size);
    for (std::size_t at = 0; at + etape3::record_size <= size; at += etape3::record_size) {
        // A small alphabet, as a text's records are.
        if (!text.add(etape3::record_value(data + at) % 64)) break;
    }
    static const etape3::language_model french(etape3::text_language::french);
    const etape3::substitution_guess guess = etape3::break_substitution(text, french);
    std::vector<unsigned char> bytes = guess.byte_of;
    std::sort(bytes.begin(), bytes.end());
    if (guess.byte_of.size() != text.distinct().size() ||
        std::adjacent_find(bytes.begin(), bytes.end()) != bytes.end())
        std::abort();
    return 0;
}
