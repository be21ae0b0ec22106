// File descriptors as the core's byte sources and sinks.
#pragma once

#include <string>
#include <vector>

#include "input.hpp"
#include "output.hpp"

namespace etape3 {

// Reads from a descriptor, such as the ciphertext file or standard input.
class descriptor_source final : public byte_source {
  public:
    explicit descriptor_source(int fd) : fd_(fd) {}
    got read(unsigned char* buffer, std::size_t size) override;

  private:
    int fd_;
};

// Writes to a descriptor, such as standard output: bytes as they are, or
// text, UTF-8 that a Windows console receives as UTF-16 so that every
// letter shows.
//
// Bytes to a pipe that takes pages are lent from lasting memory rather than
// copied; after any failure to lend, they go through write() for the rest
// of the run, which reports what became of the stream.
class descriptor_sink final : public byte_sink {
  public:
    enum class content { bytes, text };
    explicit descriptor_sink(int fd, content what = content::bytes) : fd_(fd), what_(what) {}
    descriptor_sink(const descriptor_sink&) = delete;
    descriptor_sink& operator=(const descriptor_sink&) = delete;
    ~descriptor_sink() override;

    int write(const char* data, std::size_t size) override;
    lasting_memory lasting(std::size_t size) override;
    int lend(const byte_piece* pieces, std::size_t count) override;

  private:
    int fd_;
    content what_;
    std::string partial_;  // the start of a letter that the next block ends
    bool lending_ = false;
    std::vector<byte_piece> mapped_;  // every lasting memory, unmapped at the end
};

}  // namespace etape3
