// File descriptors as the core's byte sources and sinks.
#pragma once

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

// Writes to a descriptor, such as standard output.
class descriptor_sink final : public byte_sink {
  public:
    explicit descriptor_sink(int fd) : fd_(fd) {}
    int write(const char* data, std::size_t size) override;

  private:
    int fd_;
};

}  // namespace etape3
