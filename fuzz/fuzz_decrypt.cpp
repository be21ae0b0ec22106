// Arbitrary Etape4.bin bytes under an arbitrary usable key, decrypted into
// memory and compared byte for byte with the independent model: exact
// 128-bit products narrowed to their wrapped value, snprintf formatting.
// The first 16 bytes give the key; the rest are the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "decrypt.hpp"
#include "programs.hpp"
#include "reference.hpp"
#include "string_sink.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 * etape3::record_size) return -1;
    const auto n_bits = static_cast<std::uint64_t>(etape3::record_value(data));
    const auto d_bits = static_cast<std::uint64_t>(etape3::record_value(data + 8));
    // Every usable key can be drawn; d keeps the input's bit length so that
    // short exponents stay likely.
    const etape3::key k{static_cast<std::int64_t>(1 + n_bits % etape3::modulus_max),
                        static_cast<std::int64_t>(d_bits >> 1 | 1)};
    data += 2 * etape3::record_size;
    size -= 2 * etape3::record_size;

    testing_support::string_sink sink;
    etape3::output_buffer out(sink);
    etape3::trace_writer trace(out);
    std::string expected;
    for (std::size_t at = 0; at + etape3::record_size <= size; at += etape3::record_size) {
        const std::int64_t ciphertext = etape3::record_value(data + at);
        etape3::decrypt_record(ciphertext, k, trace);
        reference::decrypt(ciphertext, k.d, k.n.value(), expected);
    }
    out.flush();
    if (sink.text != expected) std::abort();
    return 0;
}
