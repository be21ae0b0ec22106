// A copy as editors and shells save it: after a byte-order mark of UTF-8
// that an editor put before it, or in UTF-16, as PowerShell 5's > writes a
// program's output. Either is a mistake of its own, and the copy is
// checked after it, so that the mistakes beneath are named too.
#pragma once

#include <cstddef>
#include <string>

#include "input.hpp"

namespace etape3 {

enum class copy_encoding : unsigned char { plain, bom, utf_16 };

// Passes a copy's bytes on: without the byte-order mark of UTF-8 at its
// start, or decoded from UTF-16 into UTF-8, when it begins with the mark
// of UTF-16 (FF FE or FE FF) and a character of ASCII text, or with eight
// such characters each beside a zero byte and no mark. Any other copy is
// passed on as it is: a program that writes its bytes alone may begin
// with any of them.
class decoding_source final : public byte_source {
  public:
    explicit decoding_source(byte_source& source) : source_(source) {}
    got read(unsigned char* buffer, std::size_t size) override;
    // Known once the first read is done.
    copy_encoding encoding() const { return encoding_; }

  private:
    void look_at_start();
    void decode(const unsigned char* bytes, std::size_t size);
    void add_character(char32_t c);

    byte_source& source_;
    bool started_ = false;
    copy_encoding encoding_ = copy_encoding::plain;
    bool big_endian_ = false;
    int error_ = 0;
    bool ended_ = false;
    std::string ready_;  // bytes to hand out, from ready_at_ on
    std::size_t ready_at_ = 0;
    // Of UTF-16: an odd byte that waits for its pair, and a high surrogate
    // that waits for its low one.
    int odd_byte_ = -1;
    char16_t high_ = 0;
};

}  // namespace etape3
