#include "mistake_variants.hpp"

#include "calculmodulo.hpp"
#include "record.hpp"

namespace etape3::variants {

namespace {

std::int32_t narrow(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

std::int32_t product32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

std::int32_t remainder32(std::int32_t a, std::int32_t n) {
    return n == -1 ? 0 : a % n;
}

}  // namespace

// The step of a loop that goes on once d is 0: nb squared, resultat kept.
step_values step_past_end(const step_values& last, std::int64_t n) {
    return {0, reste(produit(last.nb, last.nb), n), last.resultat};
}

// The steps of one record under a computation, and its plaintext; false
// when the variant cannot run (no e, or a modulus that 32 bits make 0).
bool compute_record(computing how, std::int64_t nb, const key_numbers& key,
                    std::vector<step_values>& steps, std::int64_t& plaintext) {
    steps.clear();
    std::int64_t n = key.n, d = key.d, resultat = 1;
    const auto right_to_left = [&](std::int64_t last) {
        while (d > last) {
            if (d % 2 == 1) resultat = reste(produit(resultat, nb), n);
            d /= 2;
            nb = reste(produit(nb, nb), n);
            steps.push_back({d, nb, resultat});
        }
    };
    // Steps on with d = 0, up to `total` of them.
    const auto past_end = [&](std::size_t total) {
        right_to_left(0);
        while (!steps.empty() && steps.size() < total)
            steps.push_back(step_past_end(steps.back(), n));
    };
    switch (how) {
        case computing::correct:
            right_to_left(0);
            break;
        case computing::square_first:
            while (d > 0) {
                nb = reste(produit(nb, nb), n);
                if (d % 2 == 1) resultat = reste(produit(resultat, nb), n);
                d /= 2;
                steps.push_back({d, nb, resultat});
            }
            break;
        case computing::values_before_step:
            while (d > 0) {
                steps.push_back({d, nb, resultat});
                if (d % 2 == 1) resultat = reste(produit(resultat, nb), n);
                d /= 2;
                nb = reste(produit(nb, nb), n);
            }
            break;
        case computing::left_to_right:
            for (int bit = static_cast<int>(std::bit_width(static_cast<std::uint64_t>(d))) - 1;
                 bit >= 0; --bit) {
                resultat = reste(produit(resultat, resultat), n);
                if ((d >> bit) & 1) resultat = reste(produit(resultat, nb), n);
                steps.push_back({d & ((std::int64_t{1} << bit) - 1), nb, resultat});
            }
            break;
        case computing::result_at_base:
            resultat = nb;
            right_to_left(0);
            break;
        case computing::left_to_right_halving:
            for (int bit = static_cast<int>(std::bit_width(static_cast<std::uint64_t>(d))) - 1;
                 bit >= 0; --bit) {
                if ((d >> bit) & 1) resultat = reste(produit(resultat, nb), n);
                nb = reste(produit(nb, nb), n);
                steps.push_back({d & ((std::int64_t{1} << bit) - 1), nb, resultat});
            }
            break;
        case computing::loop_ends_early:
            right_to_left(1);
            break;
        case computing::past_end_once:
            past_end(static_cast<std::size_t>(std::bit_width(static_cast<std::uint64_t>(d))) + 1);
            break;
        case computing::past_end_32:
            past_end(32);
            break;
        case computing::past_end_64:
            past_end(64);
            break;
        case computing::past_end_endless:
            right_to_left(0);  // the rest a step at a time, as the copy is read
            break;
        case computing::product_unreduced:
            while (d > 0) {
                if (d % 2 == 1) resultat = produit(resultat, nb);
                d /= 2;
                nb = reste(produit(nb, nb), n);
                steps.push_back({d, nb, resultat});
            }
            break;
        case computing::square_unreduced:
            while (d > 0) {
                if (d % 2 == 1) resultat = reste(produit(resultat, nb), n);
                d /= 2;
                nb = produit(nb, nb);
                steps.push_back({d, nb, resultat});
            }
            break;
        case computing::int32: {
            const std::int32_t n32 = narrow(n);
            if (n32 == 0) return false;
            std::int32_t d32 = narrow(d), nb32 = narrow(nb), r32 = 1;
            while (d32 > 0) {
                if (d32 % 2 == 1) r32 = remainder32(product32(r32, nb32), n32);
                d32 /= 2;
                nb32 = remainder32(product32(nb32, nb32), n32);
                steps.push_back({d32, nb32, r32});
            }
            resultat = r32;
            break;
        }
        case computing::base_reduced:
            nb = reste(nb, n);
            right_to_left(0);
            break;
        case computing::base_reduced_up:
            nb = reste(nb, n);
            if (nb < 0) nb += n;
            right_to_left(0);
            break;
        case computing::unsigned_values: {
            // Kept as the bits of the signed values; printed unsigned.
            const auto un = static_cast<std::uint64_t>(n);
            auto ud = static_cast<std::uint64_t>(d), unb = static_cast<std::uint64_t>(nb);
            std::uint64_t ur = 1;
            while (ud > 0) {
                if (ud % 2 == 1) ur = ur * unb % un;
                ud /= 2;
                unb = unb * unb % un;
                steps.push_back({static_cast<std::int64_t>(ud), static_cast<std::int64_t>(unb),
                                 static_cast<std::int64_t>(ur)});
            }
            resultat = static_cast<std::int64_t>(ur);
            break;
        }
        case computing::public_exponent:
            if (!key.e) return false;
            d = *key.e;
            right_to_left(0);
            break;
        case computing::swapped_n_d:
            d = key.n;
            n = key.d;
            right_to_left(0);
            break;
    }
    plaintext = resultat;
    return true;
}

// The records as a variant reads them from the input's bytes.
std::vector<std::int64_t> read_records(reading how, std::string_view input, bool complete) {
    std::string translated;
    if (how == reading::text_mode) {
        // A C library's text mode on Windows: CR LF becomes LF, and 0x1A ends the file.
        for (std::size_t i = 0; i < input.size() && input[i] != '\x1A'; ++i) {
            if (input[i] == '\r' && i + 1 < input.size() && input[i + 1] == '\n') continue;
            translated += input[i];
        }
        input = translated;
    } else if (how == reading::python_text) {
        // Python's universal newlines: CR LF and a lone CR are each LF.
        for (std::size_t i = 0; i < input.size(); ++i) {
            if (input[i] != '\r') {
                translated += input[i];
            } else {
                translated += '\n';
                if (i + 1 < input.size() && input[i + 1] == '\n') ++i;
            }
        }
        input = translated;
    }
    const std::size_t size = how == reading::four_bytes ? 4 : record_size;
    std::vector<std::int64_t> records;
    records.reserve(input.size() / size);
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
    for (std::size_t at = 0; at + size <= input.size(); at += size) {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const std::size_t from = how == reading::big_endian ? size - 1 - i : i;
            value |= std::uint64_t{bytes[at + from]} << (8 * i);
        }
        records.push_back(size == 4 ? std::int64_t{static_cast<std::int32_t>(value)}
                                    : static_cast<std::int64_t>(value));
    }
    // A loop on !feof(f) reads once more after the last record, and finds
    // the record it had; in a file of none, the 0 it was given at first.
    if (how == reading::last_twice && complete)
        records.push_back(records.empty() ? 0 : records.back());
    return records;
}

}  // namespace etape3::variants
