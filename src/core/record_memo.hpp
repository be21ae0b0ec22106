// What ciphertexts already decrypted under the run's key gave, their
// plaintext and their whole output, copied for the records that repeat them. Textbook RSA gives a
// character the same ciphertext every time, so the file of a text holds at most 256 distinct ones.
// A record's output depends on its ciphertext and the key alone, so a copy is exactly what
// decrypting it again would write.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "output.hpp"

namespace etape3 {

// Bounded in bytes and in entries: once full, it keeps what it has, and
// what is not in it is decrypted afresh.
class record_memo {
  public:
    static constexpr std::size_t bytes_max = std::size_t{1} << 20;

    // What decrypting a ciphertext gave: its plaintext and the output written
    // for it, which is empty when only the plaintext was kept.
    struct entry {
        std::int64_t plaintext;
        std::string_view output;
    };

    // The entry of ciphertext, or nullptr when it is not remembered.
    const entry* find(std::int64_t ciphertext) const {
        for (std::size_t i = index(ciphertext);; i = (i + 1) % slot_count) {
            const slot& s = slots_[i];
            if (!s.used) return nullptr;
            if (s.ciphertext == ciphertext) return &s.remembered;
        }
    }

    // Remembers what ciphertext, not yet remembered, gave, when there is room.
    void remember(std::int64_t ciphertext, std::int64_t plaintext, std::string_view output = {}) {
        if (entries_ >= entries_max || used_ + output.size() > bytes_max) return;
        std::string_view kept;
        if (!output.empty()) {
            char* const bytes = storage();
            std::memcpy(bytes + used_, output.data(), output.size());
            kept = {bytes + used_, output.size()};
            used_ += output.size();
        }
        std::size_t i = index(ciphertext);
        while (slots_[i].used)
            i = (i + 1) % slot_count;
        slots_[i] = {ciphertext, true, {plaintext, kept}};
        ++entries_;
    }

  private:
    static constexpr std::size_t slot_count = 4096;  // a power of two
    static constexpr std::size_t entries_max = slot_count / 2;

    struct slot {
        std::int64_t ciphertext = 0;
        bool used = false;
        entry remembered = {};
    };

    char* storage() {
        // Not zeroed, so that its pages are only taken as they fill.
        if (!bytes_) bytes_.reset(new char[bytes_max]);
        return bytes_.get();
    }

    static std::size_t index(std::int64_t ciphertext) {
        // Fibonacci hashing: the top bits of the product mix every bit of the key.
        constexpr int bits = std::countr_zero(slot_count);
        return static_cast<std::size_t>(
            (static_cast<std::uint64_t>(ciphertext) * 0x9E3779B97F4A7C15ULL) >> (64 - bits));
    }

    std::vector<slot> slots_ = std::vector<slot>(slot_count);
    std::unique_ptr<char[]> bytes_;
    std::size_t used_ = 0;
    std::size_t entries_ = 0;
};

}  // namespace etape3
