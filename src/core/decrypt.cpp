#include "decrypt.hpp"

#include <string>

#include "explain.hpp"

namespace etape3 {

namespace {

// Hands each read's whole records to `take`, flushing what it wrote before
// waiting for more, until the input ends or the output fails.
template <class Take>
void each_read(record_reader& in, output_buffer& out, Take&& take) {
    for (;;) {
        out.flush();
        if (out.failed()) return;
        const auto records = in.next_records();
        if (records.empty()) return;
        take(records);
    }
}

template <class Decrypt>
void each_record(record_reader& in, output_buffer& out, bool live, Decrypt&& decrypt) {
    each_read(in, out, [&](std::span<const unsigned char> records) {
        for (std::size_t at = 0; at < records.size(); at += record_size) {
            decrypt(record_value(&records[at]));
            if (live) out.flush();
            if (out.failed()) return;
        }
    });
}

}  // namespace

// Out of the loop of characters(), which it would crowd.
[[gnu::noinline]] std::int64_t record_decryptor::plaintext_afresh(std::int64_t ciphertext) {
    const std::int64_t plaintext = calculmodulo(ciphertext, key_.d(), key_.n(), no_trace);
    memo_.remember(ciphertext, plaintext);
    return plaintext;
}

char* record_decryptor::characters(std::span<const unsigned char> records, char* out,
                                   record_findings& found) {
    // In locals, which the stores of characters cannot change.
    const std::int64_t n = key_.n().value();
    std::uint64_t number = found.records;
    for (std::size_t at = 0; at < records.size(); at += record_size) {
        const std::int64_t ciphertext = record_value(&records[at]);
        const std::int64_t plaintext = plaintext_of(ciphertext);
        *out++ = character(plaintext);
        ++number;
        if (record_findings::is_unusual(ciphertext, plaintext, n)) [[unlikely]]
            found.note_unusual(number, ciphertext, plaintext, n);
    }
    found.records = number;
    return out;
}

record_findings decrypt_records(record_reader& in, const key& k, output_buffer& out,
                                decryption_output how) {
    record_findings found;
    if (how.quiet && how.live) {
        record_decryptor decryptor(k, out);
        each_record(in, out, how.live, [&](std::int64_t ciphertext) {
            found.note(ciphertext, decryptor.decrypt_quietly(ciphertext), k);
        });
    } else if (how.quiet) {
        // A character a record: all the characters of a read in one
        // stretch of the buffer, with one look-up each.
        record_decryptor decryptor(k, out);
        each_read(in, out, [&](std::span<const unsigned char> records) {
            out.commit(
                decryptor.characters(records, out.room(records.size() / record_size), found));
        });
    } else {
        record_decryptor decryptor(k, out);
        each_record(in, out, how.live, [&](std::int64_t ciphertext) {
            found.note(ciphertext, decryptor.decrypt(ciphertext), k);
        });
    }
    return found;
}

record_findings explain_records(record_reader& in, const key& k, output_buffer& out,
                                explainer& explaining, bool live) {
    record_findings found;
    std::string text;
    each_record(in, out, live, [&](std::int64_t ciphertext) {
        text.clear();
        found.note(ciphertext, explaining.record(ciphertext, text), k);
        out.write(text);
    });
    return found;
}

}  // namespace etape3
