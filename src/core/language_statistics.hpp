// How often each byte follows each other in running text of a language,
// counted over texts whose licence allows it: what a frequency attack
// measures a guess against.
#pragma once

#include <cstdint>
#include <span>

namespace etape3 {

enum class text_language { french, english };

struct byte_pair_count {
    unsigned char first, second;
    std::uint32_t count;
};

// Every pair seen at least once, sorted by its bytes.
std::span<const byte_pair_count> byte_pairs(text_language language);

}  // namespace etape3
