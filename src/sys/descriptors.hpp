// File descriptors as the core's byte sources and sinks.
#pragma once

#include <string>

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

// Writes to a descriptor, such as standard output: bytes as they are, into
// a pipe enlarged to take large blocks, or text, UTF-8 that a Windows
// console receives as UTF-16 so that every letter shows.
class descriptor_sink final : public byte_sink {
  public:
    enum class content { bytes, text };
    explicit descriptor_sink(int fd, content what = content::bytes);
    descriptor_sink(const descriptor_sink&) = delete;
    descriptor_sink& operator=(const descriptor_sink&) = delete;

    int write(const char* data, std::size_t size) override;

  private:
    // Text as the system shows it to a person.
    class text_sink final : public byte_sink {
      public:
        explicit text_sink(int fd) : fd_(fd) {}
        int write(const char* data, std::size_t size) override;

      private:
        int fd_;
    };

    int fd_;
    content what_;
    text_sink text_{fd_};
    whole_letters_sink letters_{text_};
};

}  // namespace etape3
