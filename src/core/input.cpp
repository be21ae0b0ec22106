#include "input.hpp"

#include <algorithm>

#include <cstring>
#include <string_view>

#include "unicode.hpp"

namespace etape3 {

byte_source::got memory_source::read(unsigned char* buffer, std::size_t size) {
    const std::size_t part = std::min(size, bytes_.size());
    std::copy_n(bytes_.begin(), part, buffer);
    bytes_ = bytes_.subspan(part);
    return {part, 0};
}

namespace {

// Lines of UTF-8 without a control character, the last letter perhaps cut
// by the end of the read.
bool is_text(std::string_view bytes) {
    bytes = bytes.substr(0, without_cut_letter(bytes));
    while (!bytes.empty()) {
        const auto c = decode_utf8(bytes);
        if (!c || (c->value < 0x20 && c->value != '\t' && c->value != '\n' && c->value != '\r') ||
            c->value == 0x7F)
            return false;
        bytes.remove_prefix(c->size);
    }
    return true;
}

}  // namespace

byte_source::got text_spotting_source::read(unsigned char* buffer, std::size_t size) {
    const got chunk = source_.read(buffer, size);
    if (first_ && chunk.error == 0) {
        first_ = false;
        text_ = chunk.size >= record_size &&
                is_text({reinterpret_cast<const char*>(buffer), chunk.size});
    }
    return chunk;
}

std::span<const unsigned char> record_reader::next_records() {
    std::memmove(buffer_.get(), buffer_.get() + whole_, kept_);
    whole_ = 0;
    for (;;) {
        const auto got = source_.read(buffer_.get() + kept_, capacity - kept_);
        if (got.error != 0 || got.size == 0) {
            error_ = got.error;
            return {};
        }
        const std::size_t filled = kept_ + got.size;
        kept_ = filled % record_size;
        whole_ = filled - kept_;
        if (whole_ > 0) return {buffer_.get(), whole_};
    }
}

}  // namespace etape3
