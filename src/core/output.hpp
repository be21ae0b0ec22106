// Buffered output: bytes gather in one fixed buffer and go to a sink in
// large blocks, or at once when the caller flushes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace etape3 {

// Where buffered bytes go: a file descriptor in the programs, memory in tests.
class byte_sink {
  public:
    virtual ~byte_sink() = default;
    // Writes all of data: 0, or the errno of the failure.
    virtual int write(const char* data, std::size_t size) = 0;
};

// Passes UTF-8 text on to another sink in whole letters: the start of a
// letter that a block cuts waits for the block that ends it. For a Windows
// console, which takes text as UTF-16, letter by letter.
class whole_letters_sink final : public byte_sink {
  public:
    explicit whole_letters_sink(byte_sink& next) : next_(next) {}
    int write(const char* data, std::size_t size) override;

  private:
    byte_sink& next_;
    std::string partial_;
};

class output_buffer {
  public:
    static constexpr std::size_t capacity = std::size_t{1} << 16;

    explicit output_buffer(byte_sink& sink) : sink_(sink) {}
    output_buffer(const output_buffer&) = delete;
    output_buffer& operator=(const output_buffer&) = delete;

    // Room for `size` bytes (at most capacity) in one stretch at the returned
    // position; commit() then takes the end of what was written there.
    char* room(std::size_t size) {
        if (static_cast<std::size_t>(buffer_ + capacity - end_) < size) flush();
        return end_;
    }
    void commit(char* end) { end_ = end; }

    void put(char c) { *room(1) = c, ++end_; }
    void write(std::string_view text);

    // Hands the buffered bytes to the sink. After the sink's first failure
    // everything is dropped and error() keeps its errno.
    void flush();
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }

  private:
    byte_sink& sink_;
    int error_ = 0;
    // On the heap, not zeroed: the programs run with a small stack.
    std::unique_ptr<char[]> storage_{new char[capacity]};
    char* const buffer_ = storage_.get();
    char* end_ = buffer_;
};

}  // namespace etape3
