// A copy, the bytes that a student's program wrote, held against the
// output that decrypting the records gives: streaming, in constant memory,
// record by record, so that the first difference is known by its line, its
// record and its step, and what follows it is kept for the diagnosis.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "decrypt.hpp"
#include "input.hpp"

namespace etape3 {

// What differs first in a line: the decrypted byte, one of the three
// numbers of a trace line, the line's text around them, the line missing
// (the copy ends), or a line too many (the copy goes on).
enum class line_field { byte, d, nb, resultat, shape, missing, extra };

enum class copy_verdict { same, differs, shorter, longer };

struct first_difference {
    std::uint64_t offset = 0;  // bytes equal before it
    std::uint64_t line = 1;    // from 1
    std::uint64_t record = 0;  // from 1; 0 when there is no record
    unsigned step = 0;         // from 1 within the record; 0 for its byte
    line_field field = line_field::shape;
    // The line as expected and as received, without the line feed, cut at line_shown_max.
    std::string expected_line, received_line;
};

// What follows the first difference, from the start of its record: the
// copy as it is there (its record's output up to the difference, which is
// the same on both sides, then the copy's own bytes) and the input from
// that record on, each cut at window_max.
struct difference_window {
    std::string copy;
    bool copy_complete = false;  // the copy ends within it
    std::string input;
    bool input_complete = false;   // the input ends within it
    std::uint64_t first_line = 1;  // the line where the window starts
    std::size_t differs_at = 0;    // where the copy's own bytes start in it
};

struct copy_check {
    copy_verdict verdict = copy_verdict::same;
    first_difference at;  // unless the copy is the same
    // The same from the first record, for the mistakes that move the
    // records' boundaries; and from the record of the difference, for those
    // that show late.
    difference_window from_start;
    difference_window after;
    std::uint64_t records = 0;  // read from the input, up to the difference
    // The input's whole records, read to its end past any difference: how
    // much of it an output that stops early leaves out (0 when not needed).
    std::uint64_t input_records = 0;
    int input_error = 0;  // the errno of a failed read of the input
    int copy_error = 0;   // or of the copy
};

inline constexpr std::size_t line_shown_max = 240;
inline constexpr std::size_t window_max = std::size_t{128} << 10;

// Whether check_copy reads the input to its end past a difference, to
// count its records; an answer of same or not needs none of it.
enum class input_count : unsigned char { to_the_end, not_needed };

// Decrypts the records of `input` under k, and compares what that writes
// with the bytes of `copy`, up to the first difference.
copy_check check_copy(byte_source& input, const key& k, byte_source& copy,
                      input_count count = input_count::to_the_end);

// Which part of a line differs first, between the line expected and the
// line received that share their first `same` bytes: a trace line's
// number is told by its label, and anything else is the line's shape.
line_field differing_field(std::string_view expected, std::string_view received, std::size_t same);

}  // namespace etape3
