#include "key_files.hpp"

#include <initializer_list>
#include <string_view>

#include "limits.hpp"
#include "messages.hpp"
#include "settings.hpp"

namespace etape3 {

std::string settings_text(const key_pair& k, private_modulo modulo) {
    const bool lambda = modulo == private_modulo::lambda;
    std::string text(tr("# A key for etape3 and chiffre, made by cle.\n"));
    text += fill(tr("# p = {0} and q = {1} are its primes; phi(n) = (p - 1)(q - 1) = {2}.\n"),
                 {number(k.p), number(k.q), number(k.phi)});
    if (lambda) text += fill(tr("# lambda(n) = lcm(p - 1, q - 1) = {0}.\n"), {number(k.lambda)});
    text += lambda ? tr("# n and e are the public key; d, with e * d = 1 modulo lambda(n), is "
                        "the private exponent.\n")
                   : tr("# n and e are the public key; d, with e * d = 1 modulo phi(n), is the "
                        "private exponent.\n");
    text += settings_lines({{"n", k.n}, {"e", k.e}, {"d", k.d}});
    return text;
}

std::string students_text(const key_pair& k) {
    return std::string(tr("# The key to decrypt Etape4.bin with etape3 -c, made by cle.\n")) +
           settings_lines({{"n", k.n}, {"d", k.d}});
}

failure refused(const key_refusal& why, int random_error) {
    const auto usage = [](std::string_view pattern,
                          std::initializer_list<std::string_view> values) -> failure {
        return {exit_usage, fill(pattern, values)};
    };
    switch (why.problem) {
        case key_problem::not_prime:
            return usage(tr("{0} = {1} is not prime: p and q must be two distinct primes"),
                         {std::string(1, why.prime), number(why.number)});
        case key_problem::product_above_max:
            return usage(tr("p * q is above {0}: n = p * q must be from {1} to {0}"),
                         {number(modulus_max), number(modulus_min_for_bytes)});
        case key_problem::same_primes:
            return usage(tr("p and q are both {0}: p and q must be two distinct primes"),
                         {number(why.number)});
        case key_problem::product_below_min:
            return usage(tr("p * q = {0} is too small: n = p * q must be from {1} to {2}"),
                         {number(why.number), number(modulus_min_for_bytes), number(modulus_max)});
        case key_problem::exponent_out_of_range:
            return usage(
                tr("e = {0} is not usable: e must be odd and from 3 to {1}, below phi(n) = (p - "
                   "1)(q - 1) = {2}"),
                {number(why.number), number(why.phi - 1), number(why.phi)});
        case key_problem::exponent_even:
            return usage(tr("e = {0} is even, like every phi(n) = (p - 1)(q - 1): e must be odd "
                            "and coprime to phi(n)"),
                         {number(why.number)});
        case key_problem::exponent_not_coprime:
            return usage(tr("e = {0} is not coprime to phi(n) = (p - 1)(q - 1) = {1} (both are "
                            "multiples of {2}): e must be coprime to phi(n)"),
                         {number(why.number), number(why.phi), number(why.common)});
        case key_problem::exponent_unfit_for_size:
            return usage(tr("e = {0} is not usable for a key of {1} bits: e must be odd and from 3 "
                            "to {2}"),
                         {number(why.number), number(why.bits), number(why.most)});
        case key_problem::no_key_of_size:
            if (why.e_given) {
                return usage(tr("no key of {0} bits was found for e = {1}"),
                             {number(why.bits), number(why.number)});
            }
            return usage(tr("no key of {0} bits was found"), {number(why.bits)});
        case key_problem::no_class_of_size:
            return usage(tr("keys of {0} bits have too few primes for {1} students with no prime "
                            "in common: give a larger --bits"),
                         {number(why.bits), number(why.number)});
        case key_problem::no_traps_in_text:
            return usage(tr("no key puts the bytes 0x1A and 0x0D 0x0A into the records of the "
                            "text of student {0}: give a longer text, or leave out --traps"),
                         {number(why.number)});
        case key_problem::random_source_failed:
            break;
    }
    return system_failure(tr("the operating system's random source"), random_error);
}

}  // namespace etape3
