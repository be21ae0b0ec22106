// Arbitrary Etape4.bin bytes under an arbitrary usable key, decrypted into
// memory and compared byte for byte with the independent model: exact
// 128-bit products narrowed to their wrapped value, snprintf formatting.
// The first 16 bytes give the key; the rest are the file. A record whose
// top byte is 0xFF instead repeats an earlier ciphertext, as the records of
// a text do, so that copies of earlier records are checked too; then the
// same records are decrypted again under a second key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "decrypt.hpp"
#include "reference.hpp"
#include "string_sink.hpp"

namespace {

void decrypt_and_compare(const etape3::key& k, const std::vector<std::int64_t>& ciphertexts) {
    std::string expected;
    for (const std::int64_t c : ciphertexts)
        reference::decrypt(c, k.d(), k.n().value(), expected);
    testing_support::string_sink sink;
    etape3::output_buffer out(sink);
    etape3::record_decryptor decryptor(k, out);
    for (const std::int64_t c : ciphertexts)
        decryptor.decrypt(c);
    out.flush();
    if (sink.text != expected) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 * etape3::record_size) return -1;
    const auto n_bits = static_cast<std::uint64_t>(etape3::record_value(data));
    const auto d_bits = static_cast<std::uint64_t>(etape3::record_value(data + 8));
    // Every usable key can be drawn; d keeps the input's bit length so that
    // short exponents stay likely.
    const etape3::key k =
        *etape3::key::from(static_cast<std::int64_t>(1 + n_bits % etape3::modulus_max),
                           static_cast<std::int64_t>(d_bits >> 1 | 1));
    const etape3::key other =
        *etape3::key::from(static_cast<std::int64_t>(1 + (n_bits >> 7) % etape3::modulus_max),
                           static_cast<std::int64_t>(d_bits >> 9 | 1));
    data += 2 * etape3::record_size;
    size -= 2 * etape3::record_size;

    std::vector<std::int64_t> ciphertexts;
    for (std::size_t at = 0; at + etape3::record_size <= size; at += etape3::record_size) {
        const std::int64_t c = etape3::record_value(data + at);
        const bool repeat = data[at + etape3::record_size - 1] == 0xFF && !ciphertexts.empty();
        ciphertexts.push_back(repeat ? ciphertexts[data[at] % ciphertexts.size()] : c);
    }
    decrypt_and_compare(k, ciphertexts);
    decrypt_and_compare(other, ciphertexts);
    return 0;
}
