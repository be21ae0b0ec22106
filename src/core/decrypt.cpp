#include "decrypt.hpp"

#include <string>

#include "explain.hpp"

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

record_findings decrypt_records(record_reader& in, const key& k, output_buffer& out,
                                decryption_output how) {
    record_findings found;
    if (how.explain != nullptr) {
        std::string text;
        each_record(in, out, how.live, [&](std::int64_t ciphertext) {
            text.clear();
            found.note(ciphertext, how.explain->record(ciphertext, text), k);
            out.write(text);
        });
        return found;
    }
    if (how.quiet) {
        record_decryptor decryptor(k, out);
        each_record(in, out, how.live, [&](std::int64_t ciphertext) {
            found.note(ciphertext, decryptor.decrypt_quietly(ciphertext), k);
        });
    } else {
        record_decryptor decryptor(k, out, out.sink().lasting(record_memo::bytes_max));
        each_record(in, out, how.live, [&](std::int64_t ciphertext) {
            found.note(ciphertext, decryptor.decrypt(ciphertext), k);
        });
    }
    return found;
}

}  // namespace etape3
