#include "warnings.hpp"

#include "limits.hpp"
#include "messages.hpp"
#include "standard_streams.hpp"

namespace etape3 {

namespace {

// What the records said of the key: a wrong key, or records that it did
// not encrypt.
void add_findings(const record_findings& found, const key& k, std::vector<std::string>& out) {
    const std::string records = std::to_string(found.records);
    if (found.not_bytes > 0) {
        out.push_back(
            fill(tr("results that are not bytes (from 0 to 255): {0} of {1}, the first in record "
                    "{2}; is d the private exponent of this n?"),
                 {std::to_string(found.not_bytes), records, std::to_string(found.first_not_byte)}));
    }
    if (found.not_ciphertexts > 0) {
        out.push_back(
            fill(tr("records that are not ciphertexts of this key (below 0, or not below n = "
                    "{0}): {1} of {2}, the first is record {3}, c = {4}; they were decrypted as "
                    "they are, without reduction"),
                 {std::to_string(k.n().value()), std::to_string(found.not_ciphertexts), records,
                  std::to_string(found.first_not_ciphertext),
                  std::to_string(found.first_not_ciphertext_value)}));
    }
}

}  // namespace

std::vector<std::string> decryption_warnings(const decryption_end& end) {
    std::vector<std::string> out;
    if (end.looks_like_text) {
        // What the key would say of such records only hides the mistake.
        out.push_back(fill(tr("{0} looks like text, not records of ciphertexts: encrypt it first "
                              "with chiffre, then decrypt what chiffre writes"),
                           {end.shown}));
    } else {
        add_findings(end.found, end.k, out);
    }
    if (end.found.records == 0) {
        // Whatever was given, the user expected something decrypted.
        if (end.trailing > 0) {
            out.push_back(fill(tr_plural("nothing was decrypted: {0} holds {1} byte, less than one "
                                         "8-byte record",
                                         "nothing was decrypted: {0} holds {1} bytes, less than "
                                         "one 8-byte record",
                                         end.trailing),
                               {end.shown, std::to_string(end.trailing)}));
        } else if (!end.is_stream) {
            out.push_back(fill(tr("nothing was decrypted: {0} is empty"), {end.shown}));
        }
    } else if (end.trailing > 0) {
        out.push_back(ignored_trailing_bytes(end.shown, end.trailing));
    }
    return out;
}

std::optional<std::string> worksheet_warning(std::int64_t n) {
    const std::int64_t largest = (n - 1) * (n - 1);  // below 2^63, by modulus_max
    if (largest <= hand_product_max) return std::nullopt;
    return fill(tr("the products of this key have up to {0} digits, more than a school "
                   "calculator multiplies exactly; for a sheet done by hand, make a small key "
                   "and a file under it:\n"
                   "  cle --bits {1} -o small.conf\n"
                   "  chiffre -c small.conf -o small.bin text.txt\n"
                   "  etape3 -c small.conf --worksheet small.bin > sheet.html"),
                {std::to_string(std::to_string(largest).size()), std::to_string(hand_key_bits)});
}

}  // namespace etape3
