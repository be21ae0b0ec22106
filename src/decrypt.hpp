// Decrypting records: each ciphertext's traced exponentiation, then the
// plaintext's low byte, the character.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "calculmodulo.hpp"
#include "input.hpp"
#include "modulus.hpp"
#include "output.hpp"
#include "record_memo.hpp"
#include "trace.hpp"

namespace etape3 {

// A usable private key: 1 <= n <= 3037000500 and d >= 1.
struct key {
    modulus n;
    std::int64_t d;
};

// The character a plaintext stands for: its low byte.
inline char character(std::int64_t plaintext) {
    return static_cast<char>(static_cast<unsigned char>(plaintext & 0xFF));
}

// Writes the record's trace and then its character.
inline void decrypt_record(std::int64_t ciphertext, const key& k, trace_writer& trace) {
    trace.out().put(character(calculmodulo(ciphertext, k.d, k.n, trace)));
}

// Decrypts records one after another into an output buffer, copying the
// output of a ciphertext seen before instead of computing it again.
class record_decryptor {
  public:
    record_decryptor(const key& k, output_buffer& out)
        : key_(k),
          out_(out),
          trace_(out, k.d),
          // Every line of a record, then its character, fit in one stretch of the buffer.
          room_(static_cast<std::size_t>(std::bit_width(static_cast<std::uint64_t>(k.d))) *
                    trace_line_max +
                trace_line_room + 1) {}

    void decrypt(std::int64_t ciphertext) {
        char* const start = out_.room(room_);
        if (const std::string_view known = memo_.find(ciphertext); !known.empty()) {
            std::memcpy(start, known.data(), known.size());
            out_.commit(start + known.size());
            return;
        }
        const std::size_t flushes = out_.flushes();
        decrypt_record(ciphertext, key_, trace_);
        // The room taken keeps the record in one stretch; should it not, nothing is remembered.
        if (out_.flushes() == flushes) {
            memo_.remember(ciphertext, {start, static_cast<std::size_t>(out_.position() - start)});
        }
    }

  private:
    key key_;
    output_buffer& out_;
    trace_writer trace_;
    record_memo memo_;
    std::size_t room_;
};

// The character alone, with no trace formatted.
inline void decrypt_record_quietly(std::int64_t ciphertext, const key& k, output_buffer& out) {
    out.put(character(calculmodulo(ciphertext, k.d, k.n, no_trace)));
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
