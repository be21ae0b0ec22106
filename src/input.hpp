// Reading the ciphertext file, a flat sequence of records, in large blocks.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "record.hpp"

namespace etape3 {

class record_reader {
  public:
    // Reads from fd, which stays the caller's to close.
    explicit record_reader(int fd) : fd_(fd) {}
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

    int fd_;
    int error_ = 0;
    std::size_t whole_ = 0;  // bytes of whole records handed out by the last call
    std::size_t kept_ = 0;   // bytes of a partial record after them
    // On the heap: the programs run with a small stack.
    std::unique_ptr<unsigned char[]> buffer_ = std::make_unique<unsigned char[]>(capacity);
};

}  // namespace etape3
