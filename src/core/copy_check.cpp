#include "copy_check.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "record.hpp"
#include "record_memo.hpp"
#include "trace.hpp"

namespace etape3 {

namespace {

constexpr std::size_t block = std::size_t{1} << 16;

// Appends what of the bytes read still fits in the first window_max.
void keep(std::string& start, const unsigned char* bytes, std::size_t size) {
    if (start.size() < window_max)
        start.append(reinterpret_cast<const char*>(bytes),
                     std::min(size, window_max - start.size()));
}

// The copy, read in blocks and compared or taken from where it stands.
// A source that counts the bytes read from it, and reads the rest to count it.
class counted_source final : public byte_source {
  public:
    explicit counted_source(byte_source& source) : source_(source) {}

    got read(unsigned char* buffer, std::size_t size) override {
        const got g = source_.read(buffer, size);
        bytes_ += g.size;
        ended_ = ended_ || g.size == 0;
        return g;
    }

    // The bytes of the whole source, the rest read; and the errno of a read
    // of the rest that failed, or 0.
    std::pair<std::uint64_t, int> bytes_to_end() {
        unsigned char scratch[4096];
        while (!ended_) {
            if (const got g = read(scratch, sizeof scratch); g.size == 0 && g.error != 0)
                return {bytes_, g.error};
        }
        return {bytes_, 0};
    }

  private:
    byte_source& source_;
    std::uint64_t bytes_ = 0;
    bool ended_ = false;
};

class copy_reader {
  public:
    // The first window_max bytes read are kept in `start`.
    copy_reader(byte_source& source, std::string& start) : source_(source), start_(start) {}

    // How many of the bytes of text the copy's next bytes equal; they are consumed.
    std::size_t match(const char* text, std::size_t size) {
        std::size_t done = 0;
        while (done < size) {
            if (at_ == size_ && !fill()) return done;
            const std::size_t part = std::min(size - done, size_ - at_);
            const unsigned char* const here = buffer_.get() + at_;
            if (std::memcmp(here, text + done, part) != 0) {
                std::size_t i = 0;
                while (here[i] == static_cast<unsigned char>(text[done + i]))
                    ++i;
                at_ += i;
                return done + i;
            }
            at_ += part;
            done += part;
        }
        return done;
    }

    // Appends the copy's next bytes to out, up to max in all; whether the
    // copy ends within them.
    bool take(std::string& out, std::size_t max) {
        while (out.size() < max) {
            if (at_ == size_ && !fill()) return true;
            const std::size_t part = std::min(max - out.size(), size_ - at_);
            out.append(reinterpret_cast<const char*>(buffer_.get() + at_), part);
            at_ += part;
        }
        return at_end();
    }

    bool at_end() { return at_ == size_ && !fill(); }
    int error() const { return error_; }

  private:
    bool fill() {
        if (ended_) return false;
        const auto got = source_.read(buffer_.get(), block);
        if (got.size == 0) {
            ended_ = true;
            error_ = got.error;
            return false;
        }
        at_ = 0;
        size_ = got.size;
        keep(start_, buffer_.get(), size_);
        return true;
    }

    byte_source& source_;
    std::string& start_;
    std::unique_ptr<unsigned char[]> buffer_{new unsigned char[block]};
    std::size_t at_ = 0, size_ = 0;
    bool ended_ = false;
    int error_ = 0;
};

// The input, record by record, with what follows the last record read.
class input_reader {
  public:
    // The first window_max bytes read are kept in `start`.
    input_reader(byte_source& source, std::string& start) : source_(source), start_(start) {}

    bool next(std::int64_t& ciphertext) {
        if (have_ - at_ < record_size && !refill()) return false;
        ciphertext = record_value(buffer_.get() + at_);
        at_ += record_size;
        return true;
    }

    // Appends the last record read and the input after it to out, up to
    // max in all; whether the input ends within them.
    bool window(std::string& out, std::size_t max) {
        std::size_t from = at_ - record_size;
        for (;;) {
            const std::size_t part = std::min(max - out.size(), have_ - from);
            out.append(reinterpret_cast<const char*>(buffer_.get() + from), part);
            if (out.size() == max || ended_) return ended_ && from + part == have_;
            have_ = 0;
            from = 0;
            if (!read_more()) return true;
        }
    }

    int error() const { return error_; }

  private:
    // At least one more whole record after the partial one kept.
    bool refill() {
        std::memmove(buffer_.get(), buffer_.get() + at_, have_ - at_);
        have_ -= at_;
        at_ = 0;
        while (have_ < record_size)
            if (!read_more()) return false;
        return true;
    }

    bool read_more() {
        if (ended_) return false;
        const auto got = source_.read(buffer_.get() + have_, block - have_);
        if (got.size == 0) {
            ended_ = true;
            error_ = got.error;
            return false;
        }
        keep(start_, buffer_.get() + have_, got.size);
        have_ += got.size;
        return true;
    }

    byte_source& source_;
    std::string& start_;
    std::unique_ptr<unsigned char[]> buffer_{new unsigned char[block]};
    std::size_t at_ = 0, have_ = 0;
    bool ended_ = false;
    int error_ = 0;
};

// A record's output, its trace lines and its byte, remembered for the
// ciphertexts that repeat.
class expected_output {
  public:
    explicit expected_output(const key& k)
        : key_(k), trace_(k.d()), scratch_(new char[trace_.record_room()]) {}

    std::string_view of(std::int64_t ciphertext) {
        if (const auto* known = memo_.find(ciphertext)) return known->output;
        char* p = scratch_.get();
        const std::int64_t plaintext = decrypt_record(p, ciphertext, key_, trace_);
        const std::string_view text(scratch_.get(), static_cast<std::size_t>(p - scratch_.get()));
        memo_.remember(ciphertext, plaintext, text);
        return text;
    }

  private:
    key key_;
    trace_writer trace_;
    std::unique_ptr<char[]> scratch_;
    record_memo memo_;
};

std::string_view first_line(std::string_view text) {
    return text.substr(0, text.find('\n'));
}

void append_shown(std::string& line, std::string_view more) {
    line.append(more.substr(0, line_shown_max - std::min(line.size(), line_shown_max)));
}

struct trace_numbers {
    std::string_view d, nb, resultat;
};

// "<label>-?[0-9]+" at text's start; consumes it.
std::optional<std::string_view> labelled_number(std::string_view& text, std::string_view label) {
    if (!text.starts_with(label)) return std::nullopt;
    std::size_t end = label.size();
    if (end < text.size() && text[end] == '-') ++end;
    const std::size_t digits = end;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    if (end == digits) return std::nullopt;
    const std::string_view number = text.substr(label.size(), end - label.size());
    text.remove_prefix(end);
    return number;
}

std::optional<trace_numbers> trace_line(std::string_view text) {
    const auto d = labelled_number(text, "d = ");
    const auto nb = d ? labelled_number(text, ", nb = ") : std::nullopt;
    const auto resultat = nb ? labelled_number(text, ", resultat = ") : std::nullopt;
    if (!resultat || !text.empty()) return std::nullopt;
    return trace_numbers{*d, *nb, *resultat};
}

}  // namespace

line_field differing_field(std::string_view expected, std::string_view received, std::size_t same) {
    const auto wanted = trace_line(expected.substr(std::min(same, expected.size())));
    const auto got = trace_line(received.substr(std::min(same, received.size())));
    if (!wanted || !got) return line_field::shape;
    if (wanted->d != got->d) return line_field::d;
    if (wanted->nb != got->nb) return line_field::nb;
    if (wanted->resultat != got->resultat) return line_field::resultat;
    return line_field::shape;
}

namespace {

copy_check up_to_the_difference(byte_source& input, const key& k, byte_source& copy) {
    copy_check result;
    input_reader in(input, result.from_start.input);
    copy_reader received(copy, result.from_start.copy);
    expected_output expected(k);
    const auto lines_per_record =
        static_cast<unsigned>(std::bit_width(static_cast<std::uint64_t>(k.d())));
    std::uint64_t offset = 0, line = 1;
    std::string before;  // the line's text before the record: the last record's byte
    std::int64_t ciphertext = 0;
    std::uint64_t last_line = 1;  // where the last record's output starts
    std::int64_t last = 0;
    while (in.next(ciphertext)) {
        last_line = line;
        last = ciphertext;
        const std::string_view text = expected.of(ciphertext);
        ++result.records;
        const std::size_t same = received.match(text.data(), text.size());
        if (same < text.size()) {
            first_difference& at = result.at;
            difference_window& after = result.after;
            after.copy.assign(text.substr(0, same));
            after.differs_at = same;
            after.copy_complete = received.take(after.copy, window_max);
            after.input_complete = in.window(after.input, window_max);
            after.first_line = line;
            result.copy_error = received.error();
            result.input_error = in.error();
            result.from_start.copy_complete = after.copy_complete && received.at_end() &&
                                              result.from_start.copy.size() < window_max;
            result.from_start.input_complete =
                after.input_complete && result.from_start.input.size() < window_max;

            const std::string_view done = text.substr(0, same);
            const std::size_t line_start = done.rfind('\n') + 1;  // 0 when there is none
            const std::string prefix = line_start == 0 ? before : std::string();
            at.offset = offset + same;
            at.line = line + static_cast<std::uint64_t>(std::count(done.begin(), done.end(), '\n'));
            // Right after the last record's byte, what differs is written for that byte.
            const bool after_byte = same == 0 && !before.empty();
            at.record = result.records - (after_byte ? 1 : 0);
            at.step = same + 1 >= text.size() || after_byte
                          ? 0
                          : static_cast<unsigned>(std::count(done.begin(), done.end(), '\n')) + 1;
            at.expected_line = prefix;
            append_shown(at.expected_line, first_line(text.substr(line_start)));
            if (text.find('\n', line_start) == std::string_view::npos &&
                after.input.size() >= 2 * record_size) {
                // The byte begins the line of the next record's first step.
                const std::int64_t next = record_value(
                    reinterpret_cast<const unsigned char*>(after.input.data()) + record_size);
                append_shown(at.expected_line, first_line(expected.of(next)));
            }
            at.received_line = prefix;
            append_shown(at.received_line,
                         first_line(std::string_view(after.copy).substr(line_start)));
            const bool shorter = after.copy_complete && after.copy.size() == same;
            result.verdict = shorter ? copy_verdict::shorter : copy_verdict::differs;
            at.field = shorter ? line_field::missing
                       : at.step == 0
                           ? line_field::byte
                           : differing_field(at.expected_line, at.received_line, prefix.size());
            return result;
        }
        offset += text.size();
        line += lines_per_record + (text.back() == '\n' ? 1 : 0);
        before = text.back() == '\n' ? std::string() : std::string(1, text.back());
    }
    result.input_error = in.error();
    if (!received.at_end()) {
        result.verdict = copy_verdict::longer;
        first_difference& at = result.at;
        at.offset = offset;
        at.line = line;
        at.record = result.records;
        at.step = 0;
        at.field = line_field::extra;
        at.expected_line = before;
        std::string extra;
        const bool copy_complete = received.take(extra, window_max);
        at.received_line = before;
        append_shown(at.received_line, first_line(extra));
        // The window starts at the last record, as a copy that decrypts it
        // twice shows.
        difference_window& after = result.after;
        after.first_line = line;
        if (result.records > 0) {
            after.copy = expected.of(last);
            after.input.resize(record_size);
            write_record(reinterpret_cast<unsigned char*>(after.input.data()), last);
            after.first_line = last_line;
        }
        after.differs_at = after.copy.size();
        after.copy += extra;
        after.copy_complete = copy_complete && after.copy.size() <= window_max;
        if (after.copy.size() > window_max) after.copy.resize(window_max);
        after.input_complete = true;
        result.from_start.copy_complete =
            received.at_end() && result.from_start.copy.size() < window_max;
        result.from_start.input_complete = result.from_start.input.size() < window_max;
    }
    result.copy_error = received.error();
    return result;
}

}  // namespace

copy_check check_copy(byte_source& input, const key& k, byte_source& copy, input_count count) {
    counted_source counted(input);
    copy_check result = up_to_the_difference(counted, k, copy);
    if (count == input_count::to_the_end && result.input_error == 0) {
        const auto [bytes, error] = counted.bytes_to_end();
        result.input_records = bytes / record_size;
        result.input_error = error;
    }
    return result;
}

}  // namespace etape3
