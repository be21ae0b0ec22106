// Reading the ciphertext file, a flat sequence of records, in large blocks.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "record.hpp"

namespace etape3 {

// Where bytes come from: a file descriptor in the programs, memory in tests.
class byte_source {
  public:
    virtual ~byte_source() = default;
    struct got {
        std::size_t size;  // 0 at the end of the input
        int error;         // 0, or the errno of the failure
    };
    // Reads at least one byte, waiting as needed, unless the input ends or fails.
    virtual got read(unsigned char* buffer, std::size_t size) = 0;
};

// Hands out bytes from memory that stays the caller's.
class memory_source final : public byte_source {
  public:
    explicit memory_source(std::span<const unsigned char> bytes) : bytes_(bytes) {}
    got read(unsigned char* buffer, std::size_t size) override;

  private:
    std::span<const unsigned char> bytes_;
};

// Passes another source's bytes on, and tells whether the first read
// looked like text rather than records: a whole record or more of UTF-8
// lines without a control character, and so without the zero bytes that
// every ciphertext of a key, below 2^32, has four of.
class text_spotting_source final : public byte_source {
  public:
    explicit text_spotting_source(byte_source& source) : source_(source) {}
    got read(unsigned char* buffer, std::size_t size) override;
    bool looks_like_text() const { return text_; }

  private:
    byte_source& source_;
    bool first_ = true;
    bool text_ = false;
};

class record_reader {
  public:
    // Reads from `source`, which stays the caller's.
    explicit record_reader(byte_source& source) : source_(source) {}
    record_reader(const record_reader&) = delete;
    record_reader& operator=(const record_reader&) = delete;

    // The next whole records, as many as one read brings; waits for at least
    // one. Empty at the end of the input or when a read fails.
    std::span<const unsigned char> next_records();

    // Once next_records() is empty: the bytes of an incomplete last record,
    // and the errno of the read that failed, or 0 at a normal end.
    std::size_t trailing_bytes() const { return kept_; }
    int error() const { return error_; }

  private:
    static constexpr std::size_t capacity = std::size_t{1} << 16;

    byte_source& source_;
    int error_ = 0;
    std::size_t whole_ = 0;  // bytes of whole records handed out by the last call
    std::size_t kept_ = 0;   // bytes of a partial record after them
    // On the heap, not zeroed: the programs run with a small stack.
    std::unique_ptr<unsigned char[]> buffer_{new unsigned char[capacity]};
};

}  // namespace etape3
