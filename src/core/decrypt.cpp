#include "decrypt.hpp"

namespace etape3 {

namespace {

template <class Decrypt>
void each_record(record_reader& in, output_buffer& out, bool live, Decrypt&& decrypt) {
    for (;;) {
        out.flush();
        if (out.failed()) return;
        const auto records = in.next_records();
        if (records.empty()) return;
        for (std::size_t at = 0; at < records.size(); at += record_size) {
            decrypt(record_value(&records[at]));
            if (live) out.flush();
            if (out.failed()) return;
        }
    }
}

}  // namespace

void decrypt_records(record_reader& in, const key& k, output_buffer& out, decryption_output how) {
    if (how.quiet) {
        each_record(in, out, how.live,
                    [&](std::int64_t ciphertext) { decrypt_record_quietly(ciphertext, k, out); });
        return;
    }
    record_decryptor decryptor(k, out);
    each_record(in, out, how.live, [&](std::int64_t ciphertext) { decryptor.decrypt(ciphertext); });
}

}  // namespace etape3
