#include "class_making.hpp"

#include <algorithm>
#include <array>
#include <set>

#include "calculmodulo.hpp"
#include "record.hpp"
#include "sha256.hpp"

namespace etape3 {

namespace {

// Draws of a key for one student, beyond which the class is refused: far
// more than a class ever needs where primes of its size are many.
constexpr int distinct_draws_max = 2000;
// And for a key whose records hold the traps, which are rare in a short text.
constexpr int trap_draws_max = 200000;

}  // namespace

std::string encrypted_records(std::string_view text, std::int64_t n, std::int64_t e) {
    std::array<std::array<unsigned char, record_size>, 256> table{};
    std::array<bool, 256> made{};
    std::string records(text.size() * record_size, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto m = static_cast<unsigned char>(text[i]);
        if (!made[m]) {
            write_record(table[m].data(), calculmodulo(std::int64_t{m}, e, n, no_trace));
            made[m] = true;
        }
        std::copy(table[m].begin(), table[m].end(),
                  records.begin() + static_cast<std::ptrdiff_t>(i * record_size));
    }
    return records;
}

bool holds_text_mode_traps(std::string_view records) {
    return records.find('\x1A') != std::string_view::npos &&
           records.find("\r\n") != std::string_view::npos;
}

class_made make_class(const class_request& request, const random_source& random) {
    std::vector<student_exercise> students;
    std::set<std::int64_t> primes;
    for (std::size_t s = 0; s < request.students; ++s) {
        const std::string& text = request.texts[request.texts.size() == 1 ? 0 : s];
        const int draws = request.traps ? trap_draws_max : distinct_draws_max;
        int shared_in_a_row = 0;  // keys drawn in a row with a prime already given
        std::optional<student_exercise> made;
        for (int draw = 0; !made && draw < draws && shared_in_a_row < distinct_draws_max; ++draw) {
            const key_made k = random_key(request.bits, request.e, random, request.modulo);
            if (!k.ok()) return k.error();
            key_pair key = k.value();
            if (request.traps && !request.e) {
                // Under one e, few moduli put the traps into a text's records, and
                // fewer still share no prime: a random e gives every modulus a chance.
                const auto drawn = random(static_cast<std::uint64_t>(key.phi - 3));
                if (!drawn) return key_refusal{.problem = key_problem::random_source_failed};
                const auto e = (3 + static_cast<std::int64_t>(*drawn)) | 1;
                const key_made other = key_from_primes(key.p, key.q, e, request.modulo);
                if (!other.ok()) continue;
                key = other.value();
            }
            if (primes.contains(key.p) || primes.contains(key.q)) {
                ++shared_in_a_row;
                continue;
            }
            shared_in_a_row = 0;
            std::string records = encrypted_records(text, key.n, key.e);
            if (request.traps && !holds_text_mode_traps(records)) continue;
            made = student_exercise{.key = key, .records = std::move(records), .fingerprint = {}};
        }
        if (!made && shared_in_a_row == distinct_draws_max) {
            return key_refusal{.problem = key_problem::no_class_of_size,
                               .number = static_cast<std::int64_t>(request.students),
                               .bits = request.bits};
        }
        if (!made) {
            return key_refusal{.problem = key_problem::no_traps_in_text,
                               .number = static_cast<std::int64_t>(s + 1)};
        }
        primes.insert(made->key.p);
        primes.insert(made->key.q);
        made->fingerprint = sha256_hex(text);
        students.push_back(std::move(*made));
    }
    return students;
}

}  // namespace etape3
