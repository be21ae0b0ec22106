// Decrypting records: each ciphertext's traced exponentiation, then the
// plaintext's low byte, the character.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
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
// reduced values wraps, and d >= 1. Only from() makes one.
class key {
  public:
    // The key of n and d, or nothing when they make no usable key.
    static constexpr std::optional<key> from(std::int64_t n, std::int64_t d) {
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

// What the records say of the key, for the warnings at the end of a run.
// Record numbers count from 1; a first one is 0 while there is none.
struct record_findings {
    std::uint64_t records = 0;
    std::uint64_t not_bytes = 0;  // plaintexts below 0 or above 255
    std::uint64_t first_not_byte = 0;
    std::uint64_t not_ciphertexts = 0;  // ciphertexts below 0 or not below n
    std::uint64_t first_not_ciphertext = 0;
    std::int64_t first_not_ciphertext_value = 0;

    void note(std::int64_t ciphertext, std::int64_t plaintext, const key& k) {
        ++records;
        if (is_unusual(ciphertext, plaintext, k.n().value())) [[unlikely]]
            note_unusual(records, ciphertext, plaintext, k.n().value());
    }

    // Whether a record has anything to tell: a plaintext that is not a
    // byte, or a ciphertext that the key did not make. A negative value is,
    // as unsigned, above every bound.
    static bool is_unusual(std::int64_t ciphertext, std::int64_t plaintext, std::int64_t n) {
        return (static_cast<std::uint64_t>(plaintext) > 0xFF) |
               (static_cast<std::uint64_t>(ciphertext) >= static_cast<std::uint64_t>(n));
    }

    void note_unusual(std::uint64_t record, std::int64_t ciphertext, std::int64_t plaintext,
                      std::int64_t n) {
        if (static_cast<std::uint64_t>(plaintext) > 0xFF) {
            if (not_bytes++ == 0) first_not_byte = record;
        }
        if (static_cast<std::uint64_t>(ciphertext) >= static_cast<std::uint64_t>(n)) {
            if (not_ciphertexts++ == 0) {
                first_not_ciphertext = record;
                first_not_ciphertext_value = ciphertext;
            }
        }
    }
};

// Writes the record's trace and then its character at p, which has
// trace.record_room() bytes; returns the plaintext.
inline std::int64_t decrypt_record(char*& p, std::int64_t ciphertext, const key& k,
                                   trace_writer& trace) {
    const auto line = [&](std::int64_t d, std::int64_t nb, std::int64_t resultat) {
        p = trace.line(p, d, nb, resultat);
    };
    const std::int64_t plaintext = calculmodulo(ciphertext, k.d(), k.n(), line);
    *p++ = character(plaintext);
    return plaintext;
}

// What decrypting one record writes, its trace and then its character, as
// a string: for a worked example.
inline std::string record_output(std::int64_t ciphertext, const key& k) {
    trace_writer trace(k.d());
    std::string out(trace.record_room(), '\0');
    char* p = out.data();
    decrypt_record(p, ciphertext, k, trace);
    out.resize(static_cast<std::size_t>(p - out.data()));
    return out;
}

// Decrypts records one after another into an output buffer, with their
// trace or without it, taking what a ciphertext seen before gave from a
// memo instead of computing it again. One run uses one of the two ways.
class record_decryptor {
  public:
    record_decryptor(const key& k, output_buffer& out) : key_(k), out_(out), trace_(k.d()) {}

    // The record's trace and character; returns its plaintext.
    std::int64_t decrypt(std::int64_t ciphertext) {
        if (const record_memo::entry* known = memo_.find(ciphertext)) {
            char* const start = out_.room(known->output.size());
            std::memcpy(start, known->output.data(), known->output.size());
            out_.commit(start + known->output.size());
            return known->plaintext;
        }
        // Every line of the record, then its character, in one stretch of the
        // buffer: a copy of it is what decrypting again would write.
        char* const start = out_.room(trace_.record_room());
        char* p = start;
        const std::int64_t plaintext = decrypt_record(p, ciphertext, key_, trace_);
        const auto size = static_cast<std::size_t>(p - start);
        assert(size <= trace_.record_room() && "a record beyond the room taken for it");
        out_.commit(p);
        memo_.remember(ciphertext, plaintext, {start, size});
        return plaintext;
    }

    // The plaintext alone, with no trace formatted and nothing written.
    std::int64_t plaintext_of(std::int64_t ciphertext) {
        if (const record_memo::entry* known = memo_.find(ciphertext)) return known->plaintext;
        return plaintext_afresh(ciphertext);
    }

    // The characters of whole records, a byte each from out on, with the
    // findings of those that have something to tell; returns the end.
    char* characters(std::span<const unsigned char> records, char* out, record_findings& found);

    // The character alone; returns the plaintext.
    std::int64_t decrypt_quietly(std::int64_t ciphertext) {
        const std::int64_t plaintext = plaintext_of(ciphertext);
        out_.put(character(plaintext));
        return plaintext;
    }

  private:
    std::int64_t plaintext_afresh(std::int64_t ciphertext);

    key key_;
    output_buffer& out_;
    trace_writer trace_;
    record_memo memo_;
};

struct decryption_output {
    bool live = false;   // flush after every record, as at a terminal
    bool quiet = false;  // the characters alone, without the trace
};

// Decrypts every record of `in` into `out`, in order, until the input ends,
// a read fails or the output fails. What was decrypted is flushed before
// each wait for input and, when live, after every record.
record_findings decrypt_records(record_reader& in, const key& k, output_buffer& out,
                                decryption_output how);

class explainer;

// The same, each record explained by `explaining` in place of its trace.
record_findings explain_records(record_reader& in, const key& k, output_buffer& out,
                                explainer& explaining, bool live);

}  // namespace etape3
