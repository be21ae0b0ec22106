// The mistakes that decrypters written by students make, each a variant of
// the reading, the computation or the writing, run from the same records;
// and the variant that reproduces a copy furthest, which names them.
// A mistake is recognised by what it does to the numbers, whatever the text
// around them: a copy's lines are held against a variant's number by number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "copy_check.hpp"

namespace etape3 {

// In the order in which a diagnosis names them.
enum class mistake : unsigned char {
    bom,                    // a byte-order mark before the copy, which an editor adds
    utf_16,                 // a copy written in UTF-16, as PowerShell 5's > writes it
    square_first,           // nb squared before the multiplication of the same step
    values_before_step,     // the line printed before the step changes d, nb and resultat
    result_starts_at_base,  // resultat starting at the record, not at 1
    left_to_right,          // the bits of d read from the most significant one
    loop_ends_early,        // no step from d = 1 to 0
    loop_runs_past_end,     // steps on after d is 0
    no_reduction,           // a product not reduced modulo n
    int32_products,         // products or values in 32 bits
    no_64_bit_wrap,         // integers that never wrap, as Python's: the record reduced
    base_reduced_first,     // the base reduced modulo n before the first step
    line_format,            // the line's text, around the right numbers
    byte_before_trace,      // each byte written before its trace
    without_trace,          // the bytes alone, without the trace
    crlf,                   // lines that end in CR LF
    newline_after_byte,     // a line feed or a space after each byte
    byte_as_number,         // the byte written as its number
    byte_as_utf8,           // bytes from 128 on written as two bytes of UTF-8
    big_endian,             // records read most significant byte first
    short_records,          // records read as 4 bytes, or as unsigned
    text_mode_input,        // the input read in text mode
    last_record_twice,      // the last record decrypted twice, as while (!feof(f)) does
    wrong_key,              // e in place of d, or n and d exchanged
    extra_output,           // text before, between or after the expected output
    waits_for_input,        // a run stopped idle, waiting to read what never comes
    too_slow,               // a run stopped busy, right as far as it went
    does_not_compile,       // a source that the compiler refused
    truncated,              // a right beginning that stops early
    unknown,                // none of them
};

inline constexpr std::size_t mistake_count = static_cast<std::size_t>(mistake::unknown) + 1;

// Its stable name, for files and scripts: "square-first".
std::string_view mistake_id(mistake m);

// The mistake of that name.
std::optional<mistake> mistake_named(std::string_view id);

struct diagnosis_input {
    std::int64_t n, d;
    std::optional<std::int64_t> e;  // the public exponent, when it is known
    // From the record of the first difference on: the input's bytes, and
    // the copy's from where that record's output starts.
    std::string_view input;
    bool input_complete;
    std::string_view copy;
    bool copy_complete;
    // Whether the copy holds output before the window: a copy that is empty
    // from its start is not explained by a variant that writes nothing.
    bool copy_before = false;
};

struct diagnosis {
    std::vector<mistake> mistakes;  // unknown alone when nothing explains the copy
    // Whether they explain all of the copy that was looked at, and how many
    // of its lines they reproduce.
    bool whole = false;
    std::uint64_t lines = 0;
};

// The mistakes whose variant reproduces the copy furthest, further than
// the right output does; when none does, unknown.
diagnosis diagnose(const diagnosis_input& in);

// The diagnosis of a copy that differs, under the key (n, d) and e when
// it is known: from the first record when the difference shows early
// enough, since reading records otherwise moves their boundaries; else
// from the record of the difference.
diagnosis diagnose(const copy_check& checked, std::int64_t n, std::int64_t d,
                   std::optional<std::int64_t> e);

}  // namespace etape3
