// The attack on the modulus: an n below 2^32 splits into its primes at
// once, and p and q give d exactly as they gave it to the key's maker.
#include <string>

#include "attacks.hpp"
#include "breaking.hpp"
#include "calculmodulo.hpp"
#include "found_key.hpp"
#include "key_making.hpp"
#include "layout.hpp"
#include "messages.hpp"
#include "modulus.hpp"
#include "run.hpp"
#include "settings.hpp"
#include "whole_file.hpp"
#include "written_file.hpp"

namespace etape3 {

namespace {

std::string settings_text(const casse_settings& s, const found_key& k) {
    std::string text(tr("# A key found by casse, which factored n.\n"));
    text += fill(tr("# p = {0} and q = {1} are its primes; phi(n) = (p - 1)(q - 1) = {2}.\n"),
                 {number(k.p), number(k.q), number(k.phi)});
    text += fill(tr("# lambda(n) = lcm(p - 1, q - 1) = {0}.\n"), {number(k.lambda)});
    text += settings_lines({{"n", s.n}});
    if (k.d) {
        text += tr("# d is the inverse of e modulo phi(n): e * d = 1 modulo phi(n).\n");
        text += settings_lines({{"e", *s.e}, {"d", *k.d}});
    } else {
        text += tr("# Give e as well, and casse --factor computes d.\n");
    }
    return text;
}

std::string explanation(const casse_settings& s, const factoring& f, const found_key& k) {
    const std::string n = number(s.n);
    std::string out = paragraph(fill(tr("Factoring n = {0}."), {n}));
    out += '\n';
    if (f.rho_steps == 0) {
        out += paragraph(
            fill(tr_plural("Trial division: n was divided by 2, then by the odd "
                           "numbers from 3, {0} division in all, up to {1}. {2} "
                           "divides n, and n / {2} = {3} has no divisor up to its "
                           "square root: it is prime.",
                           "Trial division: n was divided by 2, then by the odd "
                           "numbers from 3, {0} divisions in all, up to {1}. {2} "
                           "divides n, and n / {2} = {3} has no divisor up to its "
                           "square root: it is prime.",
                           static_cast<std::uint64_t>(f.divisions)),
                 {number(f.divisions), number(f.largest_divisor), number(k.p), number(k.q)}));
    } else {
        out += paragraph(fill(tr_plural("Trial division: n was divided by 2, then by the odd "
                                        "numbers up to {1}, {0} division in all, and none "
                                        "divides it.",
                                        "Trial division: n was divided by 2, then by the odd "
                                        "numbers up to {1}, {0} divisions in all, and none "
                                        "divides it.",
                                        static_cast<std::uint64_t>(f.divisions)),
                              {number(f.divisions), number(f.largest_divisor)}));
        out += paragraph(fill(tr_plural("Pollard's rho: the sequence x -> x^2 + 1 mod n comes "
                                        "back on itself modulo p long before it does modulo n, "
                                        "so the gcd of n and the difference of two of its "
                                        "values is p. After {0} step, gcd = {1}, and n / {1} = "
                                        "{2}.",
                                        "Pollard's rho: the sequence x -> x^2 + 1 mod n comes "
                                        "back on itself modulo p long before it does modulo n, "
                                        "so the gcd of n and the difference of two of its "
                                        "values is p. After {0} steps, gcd = {1}, and n / {1} = "
                                        "{2}.",
                                        static_cast<std::uint64_t>(f.rho_steps)),
                              {number(f.rho_steps), number(k.p), number(k.q)}));
    }
    out += '\n';
    out += paragraph(fill(tr("p = {0} and q = {1}, two primes."), {number(k.p), number(k.q)}));
    out += paragraph(fill(tr("phi(n) = (p - 1)(q - 1) = {0} × {1} = {2}"),
                          {number(k.p - 1), number(k.q - 1), number(k.phi)}));
    out += paragraph(fill(tr("lambda(n) = lcm(p - 1, q - 1) = {0} / gcd({1}, {2}) = {3}"),
                          {number(k.phi), number(k.p - 1), number(k.q - 1), number(k.lambda)}));
    if (!k.d) {
        out += '\n';
        out += paragraph(tr("Give e as well, and casse computes d, its inverse modulo phi(n)."));
        return out;
    }
    const std::int64_t e = *s.e % k.phi;
    out += '\n';
    out += paragraph(fill(
        e == *s.e ? tr("d is the inverse of e = {0} modulo phi(n), by the extended Euclidean "
                       "algorithm. Each row divides the r of the row above by its own: r is the "
                       "remainder, q the quotient, and u the number with r = u * e modulo phi(n). "
                       "The last r before 0 is gcd(e, phi(n)) = 1, and its u is d.")
                  : tr("d is the inverse of e = {0} modulo phi(n), that is of e mod phi(n) = {1}, "
                       "by the extended Euclidean algorithm. Each row divides the r of the row "
                       "above by its own: r is the remainder, q the quotient, and u the number "
                       "with r = u * e modulo phi(n). The last r before 0 is gcd(e, phi(n)) = 1, "
                       "and its u is d."),
        {number(*s.e), number(e)}));
    const euclid_table t = extended_euclid(e, k.phi);
    columns rows({"r", "q", "u"}, {true, true, true});
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        const euclid_row& r = t.rows[i];
        const bool has_q = i > 0 && r.r != 0;  // the first and the last row divide nothing
        rows.add({number(r.r), has_q ? number(r.q) : "", number(r.u)});
    }
    out += rows.text();
    const euclid_row& last = t.rows[t.rows.size() - 2];
    out += paragraph(
        last.u == *k.d
            ? fill(tr("d = {0}, and e * d mod phi(n) = {1}."),
                   {number(*k.d), number(reste(produit(e, *k.d), modulus(k.phi)))})
            : fill(
                  tr("u = {0} is negative: d = {0} + phi(n) = {1}, and e * d mod phi(n) = {2}."),
                  {number(last.u), number(*k.d), number(reste(produit(e, *k.d), modulus(k.phi)))}));
    return out;
}

}  // namespace

result factor_modulus(const casse_settings& s) {
    const factoring f = factor(s.n);
    const auto k = key_of(s.n, s.e, f);
    if (!k.ok()) return k.error();
    const std::string settings = settings_text(s, k.value());
    if (s.output) {
        if (auto written = write_whole_file(*s.output, platform::file_kind::private_new, settings);
            !written.ok())
            return written;
        if (s.explain) return write_standard_output(explanation(s, f, k.value()));
        return done{};
    }
    if (s.explain) {
        return write_standard_output(explanation(s, f, k.value()) + '\n' +
                                     paragraph(tr("The settings for etape3:")) + settings);
    }
    return write_standard_output(settings);
}

}  // namespace etape3
