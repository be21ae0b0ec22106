// Buffered output: bytes gather in one fixed buffer and go to a sink in
// large blocks, or at once when the caller flushes.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace etape3 {

// A stretch of bytes in memory.
struct byte_piece {
    const char* data;
    std::size_t size;
};

// Memory that a sink can hand to the system page by page instead of copying
// it, as Linux moves pages into a pipe: bytes written into it once and never
// again. `page` aligns what is lent, which never shares a page with what is
// written later; a piece below `piece_min` bytes is cheaper copied.
struct lasting_memory {
    char* data = nullptr;  // nullptr when the sink copies everything
    std::size_t size = 0;
    std::size_t page = 0;
    std::size_t piece_min = 0;
};

// Where buffered bytes go: a file descriptor in the programs, memory in tests.
class byte_sink {
  public:
    virtual ~byte_sink() = default;
    // Writes all of data: 0, or the errno of the failure.
    virtual int write(const char* data, std::size_t size) = 0;

    // Fresh lasting memory of `size` bytes, which stays mapped as long as
    // the sink; none (data == nullptr) from a sink that copies everything.
    virtual lasting_memory lasting(std::size_t size);
    // Writes pieces of lasting memory, in order and whole: 0, or the errno.
    virtual int lend(const byte_piece* pieces, std::size_t count);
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
        if (static_cast<std::size_t>(limit_ - end_) < size) flush();
        return end_;
    }
    void commit(char* end) { end_ = end; }

    void put(char c) { *room(1) = c, ++end_; }
    void write(std::string_view text);
    // Bytes in the sink's lasting memory, after those written before: the
    // sink may lend them rather than copy them.
    void lend(std::string_view piece);

    // Hands the buffered bytes, then the pieces lent after them, to the sink. After the sink's
    // first failure everything is dropped and error() keeps its errno.
    void flush();
    bool failed() const { return error_ != 0; }
    byte_sink& sink() const { return sink_; }
    int error() const { return error_; }

  private:
    byte_sink& sink_;
    int error_ = 0;
    // On the heap, not zeroed: the programs run with a small stack.
    std::unique_ptr<char[]> storage_{new char[capacity]};
    char* const buffer_ = storage_.get();
    char* end_ = buffer_;
    // Where room() stops: the buffer's end, or end_ itself while pieces wait,
    // so that bytes buffered after them flush them first.
    char* limit_ = buffer_ + capacity;

    // A pipe of 1 MiB holds 256 pieces.
    static constexpr std::size_t pieces_max = 256;
    std::unique_ptr<byte_piece[]> pieces_{new byte_piece[pieces_max]};
    std::size_t piece_count_ = 0;
};

}  // namespace etape3
