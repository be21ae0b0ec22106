// The students' programs that corrige knows, as variants of the right one:
// how each reads the records, computes each one and writes it, and the
// output that a variant writes, line by line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decimal.hpp"
#include "mistakes.hpp"

namespace etape3::variants {

// How a variant reads the records, computes each one and writes it.
enum class reading : unsigned char {
    normal,
    big_endian,
    four_bytes,
    text_mode,    // C's on Windows
    python_text,  // Python's, decoded one byte a character, whose newlines are all LF
    last_twice,   // the last record once more, as a loop on !feof(f) reads it
};
enum class computing : unsigned char {
    correct,
    square_first,
    values_before_step,
    result_at_base,
    left_to_right,
    left_to_right_halving,  // the bits from the top, with the exercise's update
    loop_ends_early,
    past_end_once,  // one step more, with d = 0
    past_end_32,    // as many steps as an int has bits
    past_end_64,    // as many as a long long has
    past_end_endless,
    product_unreduced,
    square_unreduced,
    int32,
    base_reduced,
    base_reduced_up,  // to a residue from 0, as Python's % or a fix-up gives
    unsigned_values,
    public_exponent,
    swapped_n_d,
};
enum class byte_form : unsigned char { raw, utf8, number };
enum class separator : unsigned char { none, line_feed, space };
enum class layout : unsigned char { trace_then_byte, byte_then_trace, byte_only };

inline constexpr reading readings[] = {reading::normal,      reading::big_endian,
                                       reading::four_bytes,  reading::text_mode,
                                       reading::python_text, reading::last_twice};
inline constexpr computing computings[] = {computing::correct,
                                           computing::square_first,
                                           computing::values_before_step,
                                           computing::result_at_base,
                                           computing::left_to_right,
                                           computing::left_to_right_halving,
                                           computing::loop_ends_early,
                                           computing::past_end_once,
                                           computing::past_end_32,
                                           computing::past_end_64,
                                           computing::past_end_endless,
                                           computing::product_unreduced,
                                           computing::square_unreduced,
                                           computing::int32,
                                           computing::base_reduced,
                                           computing::base_reduced_up,
                                           computing::unsigned_values,
                                           computing::public_exponent,
                                           computing::swapped_n_d};
inline constexpr byte_form forms[] = {byte_form::raw, byte_form::utf8, byte_form::number};
inline constexpr separator separators[] = {separator::none, separator::line_feed, separator::space};
inline constexpr layout layouts[] = {layout::trace_then_byte, layout::byte_then_trace,
                                     layout::byte_only};
// Variants of more changes than this are not tried: each one costs a
// pass over the copy, and students' programs seldom hold more together.
inline constexpr int changes_max = 3;
// The fields d, nb, resultat (0, 1, 2) in the order of a line.
inline constexpr unsigned char orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                               {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

struct variant {
    reading read = reading::normal;
    computing compute = computing::correct;
    byte_form form = byte_form::raw;
    separator after = separator::none;
    bool crlf = false;
    unsigned char order = 0;
    layout lay = layout::trace_then_byte;

    // The mistakes that make it, in their order, without repeats.
    std::vector<mistake> mistakes() const {
        std::vector<mistake> all;
        switch (read) {
            case reading::normal:
                break;
            case reading::big_endian:
                all.push_back(mistake::big_endian);
                break;
            case reading::four_bytes:
                all.push_back(mistake::short_records);
                break;
            case reading::text_mode:
            case reading::python_text:
                all.push_back(mistake::text_mode_input);
                break;
            case reading::last_twice:
                all.push_back(mistake::last_record_twice);
                break;
        }
        switch (compute) {
            case computing::correct:
                break;
            case computing::square_first:
                all.push_back(mistake::square_first);
                break;
            case computing::values_before_step:
                all.push_back(mistake::values_before_step);
                break;
            case computing::result_at_base:
                all.push_back(mistake::result_starts_at_base);
                break;
            case computing::left_to_right:
            case computing::left_to_right_halving:
                all.push_back(mistake::left_to_right);
                break;
            case computing::loop_ends_early:
                all.push_back(mistake::loop_ends_early);
                break;
            case computing::past_end_once:
            case computing::past_end_32:
            case computing::past_end_64:
            case computing::past_end_endless:
                all.push_back(mistake::loop_runs_past_end);
                break;
            case computing::product_unreduced:
            case computing::square_unreduced:
                all.push_back(mistake::no_reduction);
                break;
            case computing::int32:
                all.push_back(mistake::int32_products);
                break;
            case computing::base_reduced:
            case computing::base_reduced_up:
                all.push_back(mistake::base_reduced_first);
                break;
            case computing::unsigned_values:
                all.push_back(mistake::short_records);
                break;
            case computing::public_exponent:
            case computing::swapped_n_d:
                all.push_back(mistake::wrong_key);
                break;
        }
        if (order != 0) all.push_back(mistake::line_format);
        if (lay == layout::byte_then_trace) all.push_back(mistake::byte_before_trace);
        if (lay == layout::byte_only) all.push_back(mistake::without_trace);
        if (crlf) all.push_back(mistake::crlf);
        if (after != separator::none) all.push_back(mistake::newline_after_byte);
        if (form == byte_form::number) all.push_back(mistake::byte_as_number);
        if (form == byte_form::utf8) all.push_back(mistake::byte_as_utf8);
        return all;
    }

    // Simpler variants win ties: fewer changes from the right program.
    int changes() const {
        return (read != reading::normal) + (compute != computing::correct) +
               (form != byte_form::raw) + (after != separator::none) + crlf + (order != 0) +
               (lay != layout::trace_then_byte);
    }
};

struct step_values {
    std::int64_t d, nb, resultat;
};

struct key_numbers {
    std::int64_t n, d;
    std::optional<std::int64_t> e;
    std::size_t endless_steps;  // for a loop that never ends: more than the copy's lines
    std::size_t line_max;       // longer than any line of the copy
};

// The step of a loop that goes on once d is 0: nb squared, resultat kept.
step_values step_past_end(const step_values& last, std::int64_t n);

// The steps of one record under a computation, and its plaintext; false
// when the variant cannot run (no e, or a modulus that 32 bits make 0).
bool compute_record(computing how, std::int64_t nb, const key_numbers& key,
                    std::vector<step_values>& steps, std::int64_t& plaintext);

// The records as a variant reads them from the input's bytes.
std::vector<std::int64_t> read_records(reading how, std::string_view input, bool complete);

struct output_line {
    std::string text;        // without its line feed
    std::size_t prefix = 0;  // bytes at its start that are a record's byte, as written
    bool line_feed = false;
};

// A variant's output, line by line, made a record at a time.
class variant_output {
  public:
    variant_output(const variant& v, const key_numbers& key,
                   const std::vector<std::int64_t>& records)
        : variant_(v), key_(key), records_(records) {}

    // The line after the one next() gave last, without taking it.
    const output_line* peek() {
        const output_line* line = next();
        if (line != nullptr) --at_;
        return line;
    }

    // The next line, or nullptr at the end of what the records give.
    const output_line* next() {
        while (at_ == lines_.size()) {
            lines_.clear();
            at_ = 0;
            if (!runnable_) return nullptr;
            if (!write_more()) {
                if (partial_.text.empty()) return nullptr;
                lines_.push_back(std::move(partial_));
                partial_ = {};
                break;
            }
            // Bytes alone without a line feed among them make one line of
            // the whole input: past the copy's longest, it cannot match.
            if (lines_.empty() && partial_.text.size() > key_.line_max) {
                lines_.push_back(std::move(partial_));
                partial_ = {};
            }
        }
        return &lines_[at_++];
    }

  private:
    void end_line() {
        partial_.line_feed = true;
        lines_.push_back(std::move(partial_));
        partial_ = {};
    }

    // Writes a step's line, or a byte, or starts the next record: a line
    // at a time, since a loop that never ends has more steps than any copy
    // is long. False at the end of the records.
    bool write_more() {
        if (!in_record_) {
            if (record_ == records_.size()) return false;
            if (!compute_record(variant_.compute, records_[record_++], key_, steps_, plaintext_)) {
                runnable_ = false;
                return true;
            }
            step_ = 0;
            in_record_ = variant_.lay != layout::byte_only;
            if (variant_.lay != layout::trace_then_byte) write_byte(plaintext_);
            return true;
        }
        if (step_ == steps_.size() && variant_.compute == computing::past_end_endless &&
            !steps_.empty() && step_ < key_.endless_steps)
            steps_.push_back(step_past_end(steps_.back(), key_.n));
        if (step_ < steps_.size()) {
            write_step(steps_[step_++]);
            return true;
        }
        if (variant_.lay == layout::trace_then_byte) write_byte(plaintext_);
        in_record_ = false;
        return true;
    }

    void write_number(std::int64_t v) {
        char digits[32];  // write_decimal stores whole words past the end
        char* const end = variant_.compute == computing::unsigned_values
                              ? detail::write_unsigned(digits, static_cast<std::uint64_t>(v))
                              : write_decimal(digits, v);
        partial_.text.append(digits, end);
    }

    void write_step(const step_values& s) {
        static constexpr std::string_view labels[3] = {"d = ", "nb = ", "resultat = "};
        const std::int64_t values[3] = {s.d, s.nb, s.resultat};
        for (int i = 0; i < 3; ++i) {
            const unsigned char field = orders[variant_.order][i];
            if (i > 0) partial_.text += ", ";
            partial_.text += labels[field];
            write_number(values[field]);
        }
        if (variant_.crlf) partial_.text += '\r';
        end_line();
    }

    void write_byte(std::int64_t plaintext) {
        const auto byte = static_cast<unsigned char>(plaintext & 0xFF);
        std::string text;
        switch (variant_.form) {
            case byte_form::raw:
                text += static_cast<char>(byte);
                break;
            case byte_form::utf8:
                if (byte < 0x80) {
                    text += static_cast<char>(byte);
                } else {
                    text += static_cast<char>(0xC0 | (byte >> 6));
                    text += static_cast<char>(0x80 | (byte & 0x3F));
                }
                break;
            case byte_form::number: {
                char digits[32];
                text.append(digits, write_decimal(digits, plaintext));
                break;
            }
        }
        if (variant_.after == separator::line_feed) text += '\n';
        if (variant_.after == separator::space) text += ' ';
        for (const char c : text) {
            if (c == '\n') {
                if (variant_.crlf) partial_.text += '\r', ++partial_.prefix;
                end_line();
            } else {
                partial_.text += c;
                ++partial_.prefix;
            }
        }
    }

    variant variant_;
    key_numbers key_;
    const std::vector<std::int64_t>& records_;
    std::size_t record_ = 0;
    bool runnable_ = true;
    bool in_record_ = false;
    std::vector<step_values> steps_;
    std::size_t step_ = 0;
    std::int64_t plaintext_ = 0;
    std::vector<output_line> lines_;
    std::size_t at_ = 0;
    output_line partial_;
};

}  // namespace etape3::variants
