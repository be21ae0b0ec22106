// The decryption of random records under random usable keys, byte for byte
// against the independent model.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "decrypt.hpp"
#include "reference.hpp"
#include "string_sink.hpp"

namespace {

TEST(decrypt_record, matches_the_model_for_random_keys_and_ciphertexts) {
    std::mt19937_64 random(42);
    std::uniform_int_distribution<std::int64_t> modulus(1, 3037000500);
    for (int round = 0; round < 2000; ++round) {
        // Exponents of every length up to 63 bits, moduli over the whole usable range.
        const etape3::key k{
            modulus(random),
            std::max<std::int64_t>(1, static_cast<std::int64_t>(random() >> (1 + random() % 63)))};
        testing_support::string_sink sink;
        etape3::output_buffer out(sink);
        etape3::trace_writer trace(out);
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

}  // namespace
