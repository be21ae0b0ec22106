#include "copy_encoding.hpp"

#include <algorithm>
#include <cstring>

#include "unicode.hpp"

namespace etape3 {

namespace {

bool is_ascii_text(unsigned char c) {
    return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

void decoding_source::look_at_start() {
    // Sixteen bytes, or the whole copy when it is shorter.
    unsigned char start[16];
    std::size_t have = 0;
    while (have < sizeof start) {
        const got g = source_.read(start + have, sizeof start - have);
        if (g.size == 0) {
            ended_ = true;
            error_ = g.error;
            break;
        }
        have += g.size;
    }
    const auto begins = [&](std::initializer_list<unsigned char> mark) {
        return have >= mark.size() && std::equal(mark.begin(), mark.end(), start);
    };
    // Characters of ASCII text in UTF-16 from `from` on, each beside a zero
    // byte: before it in big-endian order, after it in little-endian.
    const auto ascii_units = [&](std::size_t from, std::size_t end, bool big) {
        for (std::size_t i = from; i + 1 < end; i += 2)
            if (start[big ? i : i + 1] != 0 || !is_ascii_text(start[big ? i + 1 : i])) return false;
        return true;
    };
    std::size_t skipped = 0;
    if (begins({0xEF, 0xBB, 0xBF})) {
        encoding_ = copy_encoding::bom;
        skipped = 3;
    } else if ((begins({0xFF, 0xFE}) || begins({0xFE, 0xFF})) &&
               (have == 2 || (have >= 4 && ascii_units(2, 4, start[0] == 0xFE)))) {
        // The mark, and a first character of text: the bytes FF FE that a
        // program writing the bytes alone may begin with are not enough.
        encoding_ = copy_encoding::utf_16;
        big_endian_ = start[0] == 0xFE;
        skipped = 2;
    } else if (have == sizeof start &&
               (ascii_units(0, have, false) || ascii_units(0, have, true))) {
        // No mark: eight characters of text, as no program's bytes are.
        encoding_ = copy_encoding::utf_16;
        big_endian_ = start[0] == 0;
    }
    if (encoding_ == copy_encoding::utf_16) {
        decode(start + skipped, have - skipped);
    } else {
        ready_.assign(reinterpret_cast<const char*>(start) + skipped, have - skipped);
    }
}

void decoding_source::add_character(char32_t c) {
    append_utf8(ready_, c);
}

void decoding_source::decode(const unsigned char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (odd_byte_ < 0) {
            odd_byte_ = bytes[i];
            continue;
        }
        const auto first = static_cast<char16_t>(odd_byte_), second = char16_t{bytes[i]};
        odd_byte_ = -1;
        const char16_t unit = big_endian_ ? static_cast<char16_t>(first << 8 | second)
                                          : static_cast<char16_t>(second << 8 | first);
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high_ != 0) {
            if (low) {
                add_character(0x10000 + ((char32_t{high_} - 0xD800) << 10) + (unit - 0xDC00));
                high_ = 0;
                continue;
            }
            add_character(0xFFFD);
            high_ = 0;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            high_ = unit;
        } else {
            add_character(low ? 0xFFFD : char32_t{unit});
        }
    }
}

byte_source::got decoding_source::read(unsigned char* buffer, std::size_t size) {
    if (!started_) {
        started_ = true;
        look_at_start();
    }
    while (ready_at_ == ready_.size()) {
        ready_.clear();
        ready_at_ = 0;
        if (ended_) return {0, error_};
        if (encoding_ != copy_encoding::utf_16) return source_.read(buffer, size);
        unsigned char raw[4096];
        const got g = source_.read(raw, sizeof raw);
        if (g.size == 0) {
            ended_ = true;
            error_ = g.error;
            // What the copy's end leaves cut: a character that cannot be read.
            if (odd_byte_ >= 0 || high_ != 0) add_character(0xFFFD);
            odd_byte_ = -1;
            high_ = 0;
            continue;
        }
        decode(raw, g.size);
    }
    const std::size_t part = std::min(size, ready_.size() - ready_at_);
    std::memcpy(buffer, ready_.data() + ready_at_, part);
    ready_at_ += part;
    return {part, 0};
}

}  // namespace etape3
