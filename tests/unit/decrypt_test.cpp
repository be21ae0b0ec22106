// The decryption of random records under random usable keys, byte for byte
// against the independent model, with ciphertexts that repeat, as a text's
// do, so that copies of earlier records are checked with fresh ones.
#include "decrypt.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "record_bytes.hpp"
#include "reference.hpp"
#include "string_sink.hpp"
#include "string_source.hpp"

namespace {

etape3::key random_key(std::mt19937_64& random) {
    std::uniform_int_distribution<std::int64_t> modulus(1, etape3::modulus_max);
    // Exponents of every length up to 63 bits, moduli over the whole usable range.
    return *etape3::key::from(
        modulus(random),
        std::max<std::int64_t>(1, static_cast<std::int64_t>(random() >> (1 + random() % 63))));
}

// Ciphertexts drawn from a few distinct ones, each negative or huge as often
// as not, and one in four never seen before.
std::vector<std::int64_t> repeating_ciphertexts(std::mt19937_64& random, std::size_t count) {
    std::vector<std::int64_t> pool(1 + random() % 12);
    for (auto& c : pool)
        c = static_cast<std::int64_t>(random());
    std::vector<std::int64_t> ciphertexts(count);
    for (auto& c : ciphertexts)
        c = random() % 4 == 0 ? static_cast<std::int64_t>(random()) : pool[random() % pool.size()];
    return ciphertexts;
}

TEST(record_decryptor, writes_fresh_and_repeated_ciphertexts_as_the_model_does) {
    std::mt19937_64 random(43);
    for (int round = 0; round < 3000; ++round) {
        const etape3::key k = random_key(random);
        testing_support::string_sink sink;
        etape3::output_buffer out(sink);
        etape3::record_decryptor decryptor(k, out);
        std::string expected;
        for (const std::int64_t ciphertext : repeating_ciphertexts(random, 40)) {
            decryptor.decrypt(ciphertext);
            reference::decrypt(ciphertext, k.d(), k.n().value(), expected);
        }
        out.flush();
        ASSERT_EQ(sink.text, expected) << "n = " << k.n().value() << ", d = " << k.d();
    }
}

// Without the trace, the characters alone, remembered for the ciphertexts
// that repeat: the same bytes as the model's low bytes.
TEST(record_decryptor, writes_the_characters_alone_when_quiet) {
    std::mt19937_64 random(44);
    for (int round = 0; round < 3000; ++round) {
        const etape3::key k = random_key(random);
        testing_support::string_sink sink;
        etape3::output_buffer out(sink);
        etape3::record_decryptor decryptor(k, out);
        std::string expected, trace;
        for (const std::int64_t ciphertext : repeating_ciphertexts(random, 40)) {
            decryptor.decrypt_quietly(ciphertext);
            expected +=
                static_cast<char>(reference::power(ciphertext, k.d(), k.n().value(), trace));
        }
        out.flush();
        ASSERT_EQ(sink.text, expected) << "n = " << k.n().value() << ", d = " << k.d();
    }
}

TEST(record_findings, counts_results_that_are_not_bytes_and_records_that_are_no_ciphertexts) {
    const etape3::key k = *etape3::key::from(1000, 1);
    etape3::record_findings found;
    for (const std::int64_t c :
         std::vector<std::int64_t>{65, 999, -1, std::int64_t{1} << 40, 1000, 7})
        found.note(c, c % 1000, k);
    EXPECT_EQ(found.records, 6u);
    // 999 and 2^40 % 1000 = 776 are above 255; -1 % 1000 is -1.
    EXPECT_EQ(found.not_bytes, 3u);
    EXPECT_EQ(found.first_not_byte, 2u);
    // -1, 2^40 and 1000 are not below n.
    EXPECT_EQ(found.not_ciphertexts, 3u);
    EXPECT_EQ(found.first_not_ciphertext, 3u);
    EXPECT_EQ(found.first_not_ciphertext_value, -1);
}

TEST(key, is_usable_only_with_a_modulus_in_range_and_a_positive_exponent) {
    EXPECT_TRUE(etape3::key::from(1, 1));
    EXPECT_TRUE(etape3::key::from(etape3::modulus_max, INT64_MAX));
    EXPECT_FALSE(etape3::key::from(0, 1));
    EXPECT_FALSE(etape3::key::from(-7342553, 40973));
    EXPECT_FALSE(etape3::key::from(etape3::modulus_max + 1, 1));
    EXPECT_FALSE(etape3::key::from(7342553, 0));
}

// Through the reader and the buffers, with records across the reader's
// blocks and the output's, and a new key for the same file.
TEST(decrypt_records, copies_records_across_blocks_and_keys) {
    std::mt19937_64 random(44);
    const std::vector<std::int64_t> ciphertexts = repeating_ciphertexts(random, 30000);
    const std::string file = testing_support::records(ciphertexts);
    for (const auto k :
         {etape3::key::from(7342553, 40973), etape3::key::from(etape3::modulus_max, INT64_MAX)}) {
        testing_support::string_source source(file + "abc");
        etape3::record_reader in(source);
        testing_support::string_sink sink;
        etape3::output_buffer out(sink);
        etape3::decrypt_records(in, *k, out, {});
        out.flush();
        std::string expected;
        for (const std::int64_t c : ciphertexts)
            reference::decrypt(c, k->d(), k->n().value(), expected);
        EXPECT_TRUE(sink.text == expected) << "n = " << k->n().value() << ", d = " << k->d();
        EXPECT_EQ(in.trailing_bytes(), 3u);
        EXPECT_EQ(in.error(), 0);
    }
}

// Records cut anywhere by the reads, 1 to 9 bytes at a time, with the trace
// and without it: the bytes are the model's, and the last 3 are left over.
TEST(decrypt_records, reads_records_that_the_reads_cut_anywhere) {
    std::mt19937_64 random(47);
    const std::vector<std::int64_t> ciphertexts = repeating_ciphertexts(random, 300);
    const std::string file = testing_support::records(ciphertexts) + "abc";
    const etape3::key k = *etape3::key::from(7342553, 40973);
    std::string trace, characters;
    for (const std::int64_t c : ciphertexts) {
        std::string one;
        reference::decrypt(c, k.d(), k.n().value(), one);
        trace += one;
        characters += one.back();
    }
    for (std::size_t chunk = 1; chunk <= 9; ++chunk) {
        for (const bool quiet : {false, true}) {
            SCOPED_TRACE("reads of " + std::to_string(chunk) + " bytes" + (quiet ? ", quiet" : ""));
            testing_support::string_source source(file, chunk);
            etape3::record_reader in(source);
            testing_support::string_sink sink;
            etape3::output_buffer out(sink);
            const auto found = etape3::decrypt_records(in, k, out, {.quiet = quiet});
            out.flush();
            EXPECT_TRUE(sink.text == (quiet ? characters : trace));
            EXPECT_EQ(found.records, ciphertexts.size());
            EXPECT_EQ(in.trailing_bytes(), 3u);
        }
    }
}

// More distinct ciphertexts than the memo has entries for: those past its
// bound are decrypted afresh, with the trace and without it.
TEST(decrypt_records, decrypts_afresh_what_a_full_memo_cannot_take) {
    std::vector<std::int64_t> ciphertexts;
    for (std::int64_t c = 1; c <= 5000; ++c)
        ciphertexts.push_back(c * 1013);
    for (std::int64_t c = 5000; c >= 1; c -= 3)
        ciphertexts.push_back(c * 1013);
    const std::string file = testing_support::records(ciphertexts);
    const etape3::key k = *etape3::key::from(7342553, 40973);
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "with the trace");
        testing_support::string_source source(file);
        etape3::record_reader in(source);
        testing_support::string_sink sink;
        etape3::output_buffer out(sink);
        etape3::decrypt_records(in, k, out, {.quiet = quiet});
        out.flush();
        std::string expected;
        for (const std::int64_t c : ciphertexts) {
            std::string one;
            reference::decrypt(c, k.d(), k.n().value(), one);
            expected += quiet ? one.substr(one.size() - 1) : one;
        }
        EXPECT_TRUE(sink.text == expected);
    }
}

// A sink that keeps each write apart.
class writes_sink final : public etape3::byte_sink {
  public:
    int write(const char* data, std::size_t size) override {
        writes.emplace_back(data, size);
        return 0;
    }
    std::vector<std::string> writes;
};

// At a terminal each record's bytes go out before the next is decrypted:
// one write a record, holding that record's whole output.
TEST(decrypt_records, writes_each_record_by_itself_when_live) {
    const std::vector<std::int64_t> ciphertexts = {3, 577133, 3, -1, 12};
    const etape3::key k = *etape3::key::from(7342553, 40973);
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "with the trace");
        testing_support::string_source source(testing_support::records(ciphertexts));
        etape3::record_reader in(source);
        writes_sink sink;
        etape3::output_buffer out(sink);
        etape3::decrypt_records(in, k, out, {.live = true, .quiet = quiet});
        out.flush();
        ASSERT_EQ(sink.writes.size(), ciphertexts.size());
        for (std::size_t i = 0; i < ciphertexts.size(); ++i) {
            std::string one;
            reference::decrypt(ciphertexts[i], k.d(), k.n().value(), one);
            EXPECT_EQ(sink.writes[i], quiet ? one.substr(one.size() - 1) : one) << "record " << i;
        }
    }
}

// Repeated traces are copied from the memo while it fills up, then stays
// full as fresh ciphertexts keep coming: the bytes are the model's.
TEST(decrypt_records, copies_repeated_traces_while_the_memo_fills_and_once_it_is_full) {
    struct row {
        const char* name;
        std::int64_t n, d;
    };
    const row rows[] = {
        {"the exercise's key, whose traces are short", 7342553, 40973},
        {"a key of 31 bits, whose traces are about 1.5 KiB", 1835882969, 1130268473},
        {"the largest modulus and exponent", etape3::modulus_max, INT64_MAX},
    };
    std::mt19937_64 random(45);
    std::vector<std::int64_t> ciphertexts = repeating_ciphertexts(random, 3000);
    // More distinct ciphertexts than the memo has room for, between repeats.
    for (std::int64_t c = 1; c <= 600; ++c)
        ciphertexts.push_back(c);
    const std::vector<std::int64_t> again = repeating_ciphertexts(random, 3000);
    ciphertexts.insert(ciphertexts.end(), again.begin(), again.end());
    for (std::size_t i = 0; i < ciphertexts.size(); i += 7)
        ciphertexts.push_back(ciphertexts[i]);
    const std::string file = testing_support::records(ciphertexts);

    for (const row& r : rows) {
        for (const bool live : {false, true}) {
            SCOPED_TRACE(std::string(r.name) + (live ? ", flushed after every record" : ""));
            const etape3::key k = *etape3::key::from(r.n, r.d);
            testing_support::string_source source(file);
            etape3::record_reader in(source);
            testing_support::string_sink sink;
            etape3::output_buffer out(sink);
            etape3::decrypt_records(in, k, out, {.live = live});
            out.flush();
            std::string expected;
            for (const std::int64_t c : ciphertexts)
                reference::decrypt(c, k.d(), k.n().value(), expected);
            EXPECT_TRUE(sink.text == expected);
        }
    }
}

}  // namespace
