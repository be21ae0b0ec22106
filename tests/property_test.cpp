// The decryption of random records under random usable keys, byte for byte
// against the independent model, with ciphertexts that repeat, as a text's
// do, so that copies of earlier records are checked too.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "decrypt.hpp"
#include "platform.hpp"
#include "reference.hpp"
#include "string_sink.hpp"
#include "utf8_path.hpp"

namespace {

etape3::key random_key(std::mt19937_64& random) {
    std::uniform_int_distribution<std::int64_t> modulus(1, 3037000500);
    // Exponents of every length up to 63 bits, moduli over the whole usable range.
    return {modulus(random),
            std::max<std::int64_t>(1, static_cast<std::int64_t>(random() >> (1 + random() % 63)))};
}

// Ciphertexts drawn from a few distinct ones, each negative or huge as often as not.
std::vector<std::int64_t> repeating_ciphertexts(std::mt19937_64& random, std::size_t count) {
    std::vector<std::int64_t> pool(1 + random() % 12);
    for (auto& c : pool)
        c = static_cast<std::int64_t>(random());
    std::vector<std::int64_t> ciphertexts(count);
    for (auto& c : ciphertexts)
        c = pool[random() % pool.size()];
    return ciphertexts;
}

TEST(decrypt_record, matches_the_model_for_random_keys_and_ciphertexts) {
    std::mt19937_64 random(42);
    for (int round = 0; round < 2000; ++round) {
        const etape3::key k = random_key(random);
        testing_support::string_sink sink;
        etape3::output_buffer out(sink);
        etape3::trace_writer trace(out, k.d);
        std::string expected;
        for (int i = 0; i < 20; ++i) {
            const auto ciphertext = static_cast<std::int64_t>(random());
            etape3::decrypt_record(ciphertext, k, trace);
            reference::decrypt(ciphertext, k.d, k.n.value(), expected);
        }
        out.flush();
        ASSERT_EQ(sink.text, expected) << "n = " << k.n.value() << ", d = " << k.d;
    }
}

TEST(record_decryptor, copies_of_repeated_ciphertexts_match_the_model) {
    std::mt19937_64 random(43);
    for (int round = 0; round < 2000; ++round) {
        const etape3::key k = random_key(random);
        testing_support::string_sink sink;
        etape3::output_buffer out(sink);
        etape3::record_decryptor decryptor(k, out);
        std::string expected;
        for (const std::int64_t ciphertext : repeating_ciphertexts(random, 40)) {
            decryptor.decrypt(ciphertext);
            reference::decrypt(ciphertext, k.d, k.n.value(), expected);
        }
        out.flush();
        ASSERT_EQ(sink.text, expected) << "n = " << k.n.value() << ", d = " << k.d;
    }
}

TEST(record_decryptor, writes_a_repeated_record_as_a_fresh_one_would) {
    const etape3::key k{3037000500, INT64_MAX};
    testing_support::string_sink reused_sink, fresh_sink;
    etape3::output_buffer reused(reused_sink), fresh(fresh_sink);
    etape3::record_decryptor twice(k, reused);
    twice.decrypt(-5);
    twice.decrypt(-5);
    for (int i = 0; i < 2; ++i) {
        etape3::record_decryptor once(k, fresh);
        once.decrypt(-5);
    }
    reused.flush();
    fresh.flush();
    std::string expected;
    reference::decrypt(-5, k.d, k.n.value(), expected);
    EXPECT_EQ(reused_sink.text, fresh_sink.text);
    EXPECT_EQ(reused_sink.text, expected + expected);
}

// Through the reader and the buffers, with records across the reader's
// blocks and the output's, and a new key for the same file.
TEST(decrypt_records, copies_records_across_blocks_and_keys) {
    std::mt19937_64 random(44);
    const std::vector<std::int64_t> ciphertexts = repeating_ciphertexts(random, 30000);
    const auto path = std::filesystem::temp_directory_path() /
                      ("etape3-property-" + std::to_string(random()) + ".bin");
    {
        std::ofstream file(path, std::ios::binary);
        for (const std::int64_t c : ciphertexts) {
            unsigned char record[etape3::record_size];
            etape3::write_record(record, c);
            file.write(reinterpret_cast<const char*>(record), sizeof record);
        }
    }
    for (const etape3::key k : {etape3::key{7342553, 40973}, etape3::key{3037000500, INT64_MAX}}) {
        const auto opened = etape3::platform::open_for_reading(testing_support::utf8(path));
        ASSERT_TRUE(opened.ok());
        const int fd = opened.value;
        testing_support::string_sink sink;
        etape3::output_buffer out(sink);
        etape3::record_reader in(fd);
        etape3::decrypt_records(in, k, out, {});
        etape3::platform::close_descriptor(fd);
        out.flush();
        std::string expected;
        for (const std::int64_t c : ciphertexts)
            reference::decrypt(c, k.d, k.n.value(), expected);
        EXPECT_TRUE(sink.text == expected) << "n = " << k.n.value() << ", d = " << k.d;
    }
    std::filesystem::remove(path);
}

}  // namespace
