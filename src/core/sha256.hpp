// SHA-256 (FIPS 180-4), for the fingerprint of a plaintext: the teacher's
// file of answers holds it, so that a text can be told from another without
// keeping it there.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace etape3 {

class sha256 {
  public:
    using digest = std::array<unsigned char, 32>;

    void add(std::string_view bytes);
    digest finish();

  private:
    void compress(const unsigned char* block);

    std::array<std::uint32_t, 8> state_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                           0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<unsigned char, 64> block_{};
    std::size_t used_ = 0;      // bytes in block_
    std::uint64_t length_ = 0;  // bytes added
};

// The digest of bytes in 64 lowercase hexadecimal digits, as sha256sum
// writes it.
std::string sha256_hex(std::string_view bytes);

}  // namespace etape3
