// Decrypting records: each ciphertext's traced exponentiation, then the
// plaintext's low byte, the character.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "calculmodulo.hpp"
#include "input.hpp"
#include "limits.hpp"
#include "modulus.hpp"
#include "output.hpp"
#include "record_memo.hpp"
#include "trace.hpp"

namespace etape3 {

// A usable private key: 1 <= n <= modulus_max, so that no product of two
// reduced values wraps, and d >= 1. Only usable() makes one.
class key {
  public:
    static constexpr std::optional<key> usable(std::int64_t n, std::int64_t d) {
        if (n < 1 || n > modulus_max || d < exponent_min) return std::nullopt;
        return key(n, d);
    }

    constexpr const modulus& n() const { return n_; }
    constexpr std::int64_t d() const { return d_; }

  private:
    constexpr key(std::int64_t n, std::int64_t d) : n_(n), d_(d) {}

    modulus n_;
    std::int64_t d_;
};

// The character a plaintext stands for: its low byte.
inline char character(std::int64_t plaintext) {
    return static_cast<char>(static_cast<unsigned char>(plaintext & 0xFF));
}

// Writes the record's trace and then its character at p, which has
// trace.record_room() bytes, and returns their end.
inline char* decrypt_record(char* p, std::int64_t ciphertext, const key& k, trace_writer& trace) {
    const auto line = [&](std::int64_t d, std::int64_t nb, std::int64_t resultat) {
        p = trace.line(p, d, nb, resultat);
    };
    const char c = character(calculmodulo(ciphertext, k.d(), k.n(), line));
    *p++ = c;
    return p;
}

// Decrypts records one after another into an output buffer, copying the
// output of a ciphertext seen before instead of computing it again.
class record_decryptor {
  public:
    record_decryptor(const key& k, output_buffer& out) : key_(k), out_(out), trace_(k.d()) {}

    void decrypt(std::int64_t ciphertext) {
        // Every line of the record, then its character, in one stretch of the
        // buffer: a copy of it is what decrypting again would write.
        char* const start = out_.room(trace_.record_room());
        if (const std::string_view known = memo_.find(ciphertext); !known.empty()) {
            std::memcpy(start, known.data(), known.size());
            out_.commit(start + known.size());
            return;
        }
        char* const p = decrypt_record(start, ciphertext, key_, trace_);
        const auto size = static_cast<std::size_t>(p - start);
        assert(size <= trace_.record_room() && "a record beyond the room taken for it");
        out_.commit(p);
        memo_.remember(ciphertext, {start, size});
    }

  private:
    key key_;
    output_buffer& out_;
    trace_writer trace_;
    record_memo memo_;
};

// The character alone, with no trace formatted.
inline void decrypt_record_quietly(std::int64_t ciphertext, const key& k, output_buffer& out) {
    out.put(character(calculmodulo(ciphertext, k.d(), k.n(), no_trace)));
}

struct decryption_output {
    bool live = false;   // flush after every record, as at a terminal
    bool quiet = false;  // the characters alone, without the trace
};

// Decrypts every record of `in` into `out`, in order, until the input ends,
// a read fails or the output fails. What was decrypted is flushed before
// each wait for input and, when live, after every record.
void decrypt_records(record_reader& in, const key& k, output_buffer& out, decryption_output how);

}  // namespace etape3
