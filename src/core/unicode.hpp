// UTF-8 and UTF-16: the encodings that settings files, file names and
// messages come in, and that the explanation shows letters in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace etape3 {

struct code_point {
    char32_t value;
    std::size_t size;  // bytes of its UTF-8 sequence
};

// The character that text starts with, or nothing when text does not start
// with a valid UTF-8 sequence (truncated, overlong, a surrogate, or beyond
// U+10FFFF).
std::optional<code_point> decode_utf8(std::string_view text);

// The length of the UTF-8 sequence that lead starts, or 0 when it starts
// none (a byte inside a sequence, or one that no valid sequence starts with).
std::size_t utf8_sequence_length(unsigned char lead);

// Text with each byte that starts no valid UTF-8 sequence replaced by
// U+FFFD, as the formats that must be UTF-8 (JSON, XML) take a program's
// output, which may hold any byte.
std::string with_invalid_utf8_replaced(std::string_view text);

// The length of text without the start of a letter that its end cuts: the
// bytes that can be written now, the rest waiting for the letter's end.
std::size_t without_cut_letter(std::string_view text);

// The letters of UTF-8 text, counted by the bytes that start them.
std::size_t letter_count(std::string_view text);

void append_utf8(std::string& out, char32_t c);

// UTF-16 code units as UTF-8, or nothing at an unpaired surrogate.
std::optional<std::string> utf16_to_utf8(std::u16string_view units);

// UTF-8 as UTF-16 code units, or nothing when text is not valid UTF-8.
std::optional<std::u16string> utf8_to_utf16(std::string_view text);

// The UTF-16 text of a file that starts with a byte-order mark (FF FE or
// FE FF), as UTF-8 without the mark; nothing when the rest is not UTF-16.
// Bytes without a mark whose every other byte, and no other, is zero are
// UTF-16 too, as an editor writes ASCII text in it without the mark: little
// endian when the zeros come second. Other bytes are given back as they are.
std::optional<std::string> text_as_utf8(std::string_view bytes);

// The text in Unicode's canonical decomposition, its marks in canonical
// order (NFD): "é" as "e" and U+0301. Two texts are the same to Unicode,
// the same in NFC, when these are equal: a name that macOS wrote in NFD is
// the one written elsewhere in NFC. Text that is not UTF-8 is given back
// as it is.
std::string canonical_decomposition(std::string_view text);

// What a name looks like to a person, for telling apart names that only
// look the same: its canonical decomposition, its letters in lower case (ASCII, Latin, Greek and
// Cyrillic), with the characters that show nothing (zero-width spaces and
// joiners, soft hyphens, marks of direction, variation selectors) left out.
// Text that is not UTF-8 is given back as it is.
std::string name_as_seen(std::string_view name);

// The names among `names` that `name` may be a slip for: those nearest to
// it, letter for letter, once case and accents are set aside (noe for
// Noé, Lucs for Lucas), and no further than a letter in three; their
// places in `names`, in order.
std::vector<std::size_t> names_close_to(std::string_view name,
                                        const std::vector<std::string>& names);

}  // namespace etape3
