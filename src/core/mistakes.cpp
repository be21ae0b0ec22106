#include "mistakes.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <tuple>

#include "calculmodulo.hpp"
#include "decimal.hpp"
#include "record.hpp"

namespace etape3 {

namespace {

constexpr std::array<std::string_view, mistake_count> ids = {"bom",
                                                             "utf-16",
                                                             "square-first",
                                                             "values-before-step",
                                                             "result-starts-at-base",
                                                             "left-to-right",
                                                             "loop-ends-early",
                                                             "loop-runs-past-end",
                                                             "no-reduction",
                                                             "int32-products",
                                                             "no-64-bit-wrap",
                                                             "base-reduced-first",
                                                             "line-format",
                                                             "byte-before-trace",
                                                             "no-trace",
                                                             "crlf",
                                                             "newline-after-byte",
                                                             "byte-as-number",
                                                             "byte-as-utf8",
                                                             "big-endian",
                                                             "short-records",
                                                             "text-mode-input",
                                                             "last-record-twice",
                                                             "wrong-key",
                                                             "extra-output",
                                                             "waits-for-input",
                                                             "too-slow",
                                                             "does-not-compile",
                                                             "truncated",
                                                             "unknown"};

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

constexpr reading readings[] = {reading::normal,    reading::big_endian,  reading::four_bytes,
                                reading::text_mode, reading::python_text, reading::last_twice};
constexpr computing computings[] = {computing::correct,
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
constexpr byte_form forms[] = {byte_form::raw, byte_form::utf8, byte_form::number};
constexpr separator separators[] = {separator::none, separator::line_feed, separator::space};
constexpr layout layouts[] = {layout::trace_then_byte, layout::byte_then_trace, layout::byte_only};
// Variants of more changes than this are not tried: each one costs a
// pass over the copy, and students' programs seldom hold more together.
constexpr int changes_max = 3;
// The fields d, nb, resultat (0, 1, 2) in the order of a line.
constexpr unsigned char orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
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

struct numbers {
    std::int64_t n, d;
    std::optional<std::int64_t> e;
    std::size_t endless_steps;  // for a loop that never ends: more than the copy's lines
    std::size_t line_max;       // longer than any line of the copy
};

std::int32_t narrow(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

std::int32_t product32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

std::int32_t remainder32(std::int32_t a, std::int32_t n) {
    return n == -1 ? 0 : a % n;
}

// The step of a loop that goes on once d is 0: nb squared, resultat kept.
step_values step_past_end(const step_values& last, std::int64_t n) {
    return {0, reste(produit(last.nb, last.nb), n), last.resultat};
}

// The steps of one record under a computation, and its plaintext; false
// when the variant cannot run (no e, or a modulus that 32 bits make 0).
bool compute_record(computing how, std::int64_t nb, const numbers& key,
                    std::vector<step_values>& steps, std::int64_t& plaintext) {
    steps.clear();
    std::int64_t n = key.n, d = key.d, resultat = 1;
    const auto right_to_left = [&](std::int64_t last) {
        while (d > last) {
            if (d % 2 == 1) resultat = reste(produit(resultat, nb), n);
            d /= 2;
            nb = reste(produit(nb, nb), n);
            steps.push_back({d, nb, resultat});
        }
    };
    // Steps on with d = 0, up to `total` of them.
    const auto past_end = [&](std::size_t total) {
        right_to_left(0);
        while (!steps.empty() && steps.size() < total)
            steps.push_back(step_past_end(steps.back(), n));
    };
    switch (how) {
        case computing::correct:
            right_to_left(0);
            break;
        case computing::square_first:
            while (d > 0) {
                nb = reste(produit(nb, nb), n);
                if (d % 2 == 1) resultat = reste(produit(resultat, nb), n);
                d /= 2;
                steps.push_back({d, nb, resultat});
            }
            break;
        case computing::values_before_step:
            while (d > 0) {
                steps.push_back({d, nb, resultat});
                if (d % 2 == 1) resultat = reste(produit(resultat, nb), n);
                d /= 2;
                nb = reste(produit(nb, nb), n);
            }
            break;
        case computing::left_to_right:
            for (int bit = static_cast<int>(std::bit_width(static_cast<std::uint64_t>(d))) - 1;
                 bit >= 0; --bit) {
                resultat = reste(produit(resultat, resultat), n);
                if ((d >> bit) & 1) resultat = reste(produit(resultat, nb), n);
                steps.push_back({d & ((std::int64_t{1} << bit) - 1), nb, resultat});
            }
            break;
        case computing::result_at_base:
            resultat = nb;
            right_to_left(0);
            break;
        case computing::left_to_right_halving:
            for (int bit = static_cast<int>(std::bit_width(static_cast<std::uint64_t>(d))) - 1;
                 bit >= 0; --bit) {
                if ((d >> bit) & 1) resultat = reste(produit(resultat, nb), n);
                nb = reste(produit(nb, nb), n);
                steps.push_back({d & ((std::int64_t{1} << bit) - 1), nb, resultat});
            }
            break;
        case computing::loop_ends_early:
            right_to_left(1);
            break;
        case computing::past_end_once:
            past_end(static_cast<std::size_t>(std::bit_width(static_cast<std::uint64_t>(d))) + 1);
            break;
        case computing::past_end_32:
            past_end(32);
            break;
        case computing::past_end_64:
            past_end(64);
            break;
        case computing::past_end_endless:
            right_to_left(0);  // the rest a step at a time, as the copy is read
            break;
        case computing::product_unreduced:
            while (d > 0) {
                if (d % 2 == 1) resultat = produit(resultat, nb);
                d /= 2;
                nb = reste(produit(nb, nb), n);
                steps.push_back({d, nb, resultat});
            }
            break;
        case computing::square_unreduced:
            while (d > 0) {
                if (d % 2 == 1) resultat = reste(produit(resultat, nb), n);
                d /= 2;
                nb = produit(nb, nb);
                steps.push_back({d, nb, resultat});
            }
            break;
        case computing::int32: {
            const std::int32_t n32 = narrow(n);
            if (n32 == 0) return false;
            std::int32_t d32 = narrow(d), nb32 = narrow(nb), r32 = 1;
            while (d32 > 0) {
                if (d32 % 2 == 1) r32 = remainder32(product32(r32, nb32), n32);
                d32 /= 2;
                nb32 = remainder32(product32(nb32, nb32), n32);
                steps.push_back({d32, nb32, r32});
            }
            resultat = r32;
            break;
        }
        case computing::base_reduced:
            nb = reste(nb, n);
            right_to_left(0);
            break;
        case computing::base_reduced_up:
            nb = reste(nb, n);
            if (nb < 0) nb += n;
            right_to_left(0);
            break;
        case computing::unsigned_values: {
            // Kept as the bits of the signed values; printed unsigned.
            const auto un = static_cast<std::uint64_t>(n);
            auto ud = static_cast<std::uint64_t>(d), unb = static_cast<std::uint64_t>(nb);
            std::uint64_t ur = 1;
            while (ud > 0) {
                if (ud % 2 == 1) ur = ur * unb % un;
                ud /= 2;
                unb = unb * unb % un;
                steps.push_back({static_cast<std::int64_t>(ud), static_cast<std::int64_t>(unb),
                                 static_cast<std::int64_t>(ur)});
            }
            resultat = static_cast<std::int64_t>(ur);
            break;
        }
        case computing::public_exponent:
            if (!key.e) return false;
            d = *key.e;
            right_to_left(0);
            break;
        case computing::swapped_n_d:
            d = key.n;
            n = key.d;
            right_to_left(0);
            break;
    }
    plaintext = resultat;
    return true;
}

// The records as a variant reads them from the input's bytes.
std::vector<std::int64_t> read_records(reading how, std::string_view input, bool complete) {
    std::string translated;
    if (how == reading::text_mode) {
        // A C library's text mode on Windows: CR LF becomes LF, and 0x1A ends the file.
        for (std::size_t i = 0; i < input.size() && input[i] != '\x1A'; ++i) {
            if (input[i] == '\r' && i + 1 < input.size() && input[i + 1] == '\n') continue;
            translated += input[i];
        }
        input = translated;
    } else if (how == reading::python_text) {
        // Python's universal newlines: CR LF and a lone CR are each LF.
        for (std::size_t i = 0; i < input.size(); ++i) {
            if (input[i] != '\r') {
                translated += input[i];
            } else {
                translated += '\n';
                if (i + 1 < input.size() && input[i + 1] == '\n') ++i;
            }
        }
        input = translated;
    }
    const std::size_t size = how == reading::four_bytes ? 4 : record_size;
    std::vector<std::int64_t> records;
    records.reserve(input.size() / size);
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
    for (std::size_t at = 0; at + size <= input.size(); at += size) {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const std::size_t from = how == reading::big_endian ? size - 1 - i : i;
            value |= std::uint64_t{bytes[at + from]} << (8 * i);
        }
        records.push_back(size == 4 ? std::int64_t{static_cast<std::int32_t>(value)}
                                    : static_cast<std::int64_t>(value));
    }
    // A loop on !feof(f) reads once more after the last record, and finds
    // the record it had; in a file of none, the 0 it was given at first.
    if (how == reading::last_twice && complete)
        records.push_back(records.empty() ? 0 : records.back());
    return records;
}

struct output_line {
    std::string text;        // without its line feed
    std::size_t prefix = 0;  // bytes at its start that are a record's byte, as written
    bool line_feed = false;
};

// A variant's output, line by line, made a record at a time.
class variant_output {
  public:
    variant_output(const variant& v, const numbers& key, const std::vector<std::int64_t>& records)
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
    numbers key_;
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

struct copy_line {
    std::string_view text;
    bool line_feed;
};

std::vector<copy_line> lines_of(std::string_view copy) {
    std::vector<copy_line> lines;
    while (!copy.empty()) {
        const std::size_t end = copy.find('\n');
        if (end == std::string_view::npos) {
            lines.push_back({copy, false});
            break;
        }
        lines.push_back({copy.substr(0, end), true});
        copy.remove_prefix(end + 1);
    }
    return lines;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The numbers of a text, each with its sign, in order.
void numbers_of(std::string_view text, std::vector<std::string_view>& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        if (!is_digit(text[i])) {
            ++i;
            continue;
        }
        std::size_t start = i;
        if (start > 0 && text[start - 1] == '-') --start;
        while (i < text.size() && is_digit(text[i]))
            ++i;
        out.push_back(text.substr(start, i - start));
    }
}

// A text without its blanks and carriage returns.
std::string without_blanks(std::string_view text) {
    std::string kept;
    for (const char c : text)
        if (c != ' ' && c != '\r' && c != '\t') kept += c;
    return kept;
}

enum class likeness { none, numbers, exact };

class line_matcher {
  public:
    // How far a copy's line looks like a variant's: the same bytes, or the
    // same byte at its start and the same numbers after it. A loose variant
    // only needs as many numbers and the same resultat.
    likeness compare(const output_line& wanted, const copy_line& got, bool loose,
                     std::size_t resultat_at) {
        if (wanted.line_feed == got.line_feed && wanted.text == got.text) return likeness::exact;
        const std::string_view start = std::string_view(wanted.text).substr(0, wanted.prefix);
        if (!got.text.starts_with(start)) return likeness::none;
        const std::string_view rest = std::string_view(wanted.text).substr(wanted.prefix);
        const std::string_view got_rest = got.text.substr(wanted.prefix);
        numbers_of(rest, wanted_);
        numbers_of(got_rest, got_);
        if (wanted_.empty()) {
            return got_.empty() && without_blanks(rest) == without_blanks(got_rest)
                       ? likeness::numbers
                       : likeness::none;
        }
        if (loose) {
            return wanted_.size() == got_.size() && resultat_at < got_.size() &&
                           wanted_[resultat_at] == got_[resultat_at]
                       ? likeness::numbers
                       : likeness::none;
        }
        return wanted_ == got_ ? likeness::numbers : likeness::none;
    }

  private:
    std::vector<std::string_view> wanted_, got_;
};

struct alignment {
    std::uint64_t lines = 0, exact = 0, extra = 0;
    std::uint64_t reworded = 0;  // lines whose numbers alone are the variant's
    std::uint64_t wrong = 0;     // single lines that none of its own explains
    bool truncated = false, extra_after = false, whole = false;
};

// How many of the copy's lines, from the start, the variant's output
// reproduces, allowing a few lines of its own between them.
alignment align(variant_output& out, const std::vector<copy_line>& copy, bool copy_complete,
                bool input_complete, bool loose, std::size_t resultat_at, line_matcher& matcher) {
    constexpr std::size_t extra_lines_max = 3;
    alignment a;
    output_line kept;  // the variant's line, while the next one is looked at
    std::size_t i = 0;
    for (;;) {
        if (i == copy.size()) {
            a.whole = true;
            if (copy_complete && out.next() != nullptr) a.truncated = true;
            return a;
        }
        const output_line* wanted = out.next();
        if (wanted == nullptr) {
            if (input_complete) {
                a.extra_after = true;
                a.whole = true;
            }
            return a;
        }
        // The line that the window cuts, which nothing can be held against.
        const auto cut = [&](std::size_t j) {
            return !copy_complete && j + 1 == copy.size() && !copy[j].line_feed;
        };
        const copy_line& got = copy[i];
        const bool last = i + 1 == copy.size() && !got.line_feed;
        if (cut(i)) {
            a.whole = true;
            return a;
        }
        likeness like = matcher.compare(*wanted, got, loose, resultat_at);
        if (like == likeness::numbers && wanted->prefix == 0 && wanted->text.size() >= 8 &&
            got.text.ends_with(wanted->text) && got.line_feed == wanted->line_feed) {
            ++a.extra;  // a prompt before the line, not other words for it
            ++a.lines;
            ++i;
            continue;
        }
        if (like == likeness::none && last &&
            std::string_view(wanted->text).starts_with(got.text)) {
            ++a.lines;
            a.truncated = a.whole = true;
            return a;
        }
        if (like == likeness::none && wanted->prefix > 0 && !last &&
            got.text.starts_with(std::string_view(wanted->text).substr(0, wanted->prefix))) {
            // The byte, then lines of the copy's own, then the rest of the
            // variant's line: text to debug after each byte, say.
            const output_line rest{wanted->text.substr(wanted->prefix), 0, wanted->line_feed};
            for (std::size_t skip = 1; skip <= extra_lines_max && i + skip < copy.size(); ++skip) {
                if (cut(i + skip)) {
                    a.extra += skip;
                    a.whole = true;
                    return a;
                }
                like = matcher.compare(rest, copy[i + skip], loose, resultat_at);
                if (like != likeness::none) {
                    a.extra += skip;
                    i += skip;
                    break;
                }
            }
        }
        if (like == likeness::none) {
            // Lines of the copy's own before the variant's line: extra output.
            for (std::size_t skip = 1; skip <= extra_lines_max && i + skip < copy.size(); ++skip) {
                if (cut(i + skip)) {
                    a.extra += skip;
                    a.whole = true;
                    return a;
                }
                like = matcher.compare(*wanted, copy[i + skip], false, resultat_at);
                if (like != likeness::none) {
                    a.extra += skip;
                    i += skip;
                    break;
                }
            }
        }
        if (like == likeness::none && i + 1 < copy.size() && !last) {
            // One line wrong between right ones: counted, and the copy goes on.
            // peek() may make the next record's lines where `wanted` stands.
            kept = *wanted;
            wanted = &kept;
            const output_line* following = out.peek();
            if (following != nullptr &&
                matcher.compare(*following, copy[i + 1], false, resultat_at) != likeness::none) {
                ++a.wrong;
                ++i;
                continue;
            }
        }
        if (like == likeness::none && wanted->text.size() >= 8 &&
            got.text.ends_with(wanted->text)) {
            ++a.extra;  // text before the line, on the same line
            ++a.lines;
            ++i;
            continue;
        }
        if (like == likeness::none) return a;
        ++a.lines;
        if (like == likeness::exact) ++a.exact;
        if (like == likeness::numbers && !loose) ++a.reworded;
        ++i;
    }
}

struct candidate {
    variant v;
    alignment a;
};

// A variant that reproduces the copy to its end, where it stops, explains
// more than one that leaves the copy cut short: a reading in text mode that
// stops at 0x1A, say, rather than a program that stopped. A copy with
// nothing in it at all is cut short, whatever variant writes nothing too.
bool better(const candidate& x, const candidate& y, bool copy_written) {
    const auto score = [&](const candidate& c) {
        return std::tuple(c.a.lines, c.a.exact, (copy_written || c.a.lines > 0) && !c.a.truncated,
                          -static_cast<std::int64_t>(c.a.extra + c.a.wrong), -c.v.changes());
    };
    return score(x) > score(y);
}

}  // namespace

std::string_view mistake_id(mistake m) {
    return ids[static_cast<std::size_t>(m)];
}

std::optional<mistake> mistake_named(std::string_view id) {
    const auto found = std::find(ids.begin(), ids.end(), id);
    if (found == ids.end()) return std::nullopt;
    return static_cast<mistake>(found - ids.begin());
}

diagnosis diagnose(const diagnosis_input& in) {
    const std::vector<copy_line> copy = lines_of(in.copy);
    std::size_t longest = 0;
    for (const copy_line& line : copy)
        longest = std::max(longest, line.text.size());
    const numbers key{in.n, in.d, in.e, copy.size() + 1, longest + 1};
    line_matcher matcher;
    std::vector<std::int64_t> records[std::size(readings)];
    for (std::size_t r = 0; r < std::size(readings); ++r)
        records[r] = read_records(readings[r], in.input, in.input_complete);

    const auto evaluate = [&](const variant& v) {
        variant_output out(v, key, records[static_cast<std::size_t>(v.read)]);
        const bool loose =
            v.compute == computing::left_to_right || v.compute == computing::left_to_right_halving;
        const auto resultat_at = static_cast<std::size_t>(
            std::find(std::begin(orders[v.order]), std::end(orders[v.order]), 2) -
            std::begin(orders[v.order]));
        return candidate{
            v, align(out, copy, in.copy_complete, in.input_complete, loose, resultat_at, matcher)};
    };

    candidate best = evaluate(variant{});
    for (const reading read : readings) {
        // A reading that gives the same records as the right one explains
        // nothing more, and loses to it for its change.
        const auto r = static_cast<std::size_t>(read);
        if (read != reading::normal && records[r] == records[0]) continue;
        for (const computing compute : computings)
            for (const byte_form form : forms)
                for (const separator after : separators)
                    for (const bool crlf : {false, true})
                        for (unsigned char order = 0; order < std::size(orders); ++order)
                            for (const layout lay : layouts) {
                                const variant v{read, compute, form, after, crlf, order, lay};
                                // Without a trace, the order of its fields is nothing.
                                if (lay == layout::byte_only && order != 0) continue;
                                if (v.changes() == 0 || v.changes() > changes_max) continue;
                                if (const candidate c = evaluate(v);
                                    better(c, best, in.copy_before))
                                    best = c;
                            }
    }

    diagnosis found;
    found.mistakes = best.v.mistakes();
    const alignment& a = best.a;
    if (a.reworded > 0) found.mistakes.push_back(mistake::line_format);
    if (a.extra > 0 || a.extra_after) found.mistakes.push_back(mistake::extra_output);
    if (a.truncated) found.mistakes.push_back(mistake::truncated);
    std::sort(found.mistakes.begin(), found.mistakes.end());
    found.mistakes.erase(std::unique(found.mistakes.begin(), found.mistakes.end()),
                         found.mistakes.end());
    if (found.mistakes.empty()) found.mistakes.push_back(mistake::unknown);
    found.whole = a.whole;
    found.lines = a.lines;
    return found;
}

diagnosis diagnose(const copy_check& checked, std::int64_t n, std::int64_t d,
                   std::optional<std::int64_t> e) {
    // Lines enough after the difference to tell the mistakes apart.
    constexpr std::uint64_t margin = std::uint64_t{16} << 10;
    const difference_window& start = checked.from_start;
    const bool early = start.copy_complete || checked.at.offset + margin <= start.copy.size();
    const difference_window& window = early ? start : checked.after;
    return diagnose({.n = n,
                     .d = d,
                     .e = e,
                     .input = window.input,
                     .input_complete = window.input_complete,
                     .copy = window.copy,
                     .copy_complete = window.copy_complete,
                     .copy_before = window.first_line > 1});
}

}  // namespace etape3
