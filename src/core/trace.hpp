// The trace line of one square-and-multiply iteration:
// "d = <d>, nb = <nb>, resultat = <resultat>\n".
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "decimal.hpp"

namespace etape3 {

// Room that one trace line may use in the output buffer: the longest line
// (85 bytes), with the slack of the fixed-size copies below.
inline constexpr std::size_t trace_line_room = 96;
inline constexpr std::size_t trace_line_max = 85;

// Writes the trace lines of exponentiations by one exponent into memory
// that the caller has made room for. Most of a line is copied rather than
// formatted: the exponent printed in an iteration is the same in every record, so each
// "d = <d>, nb = " is made once, for the exponent given; and the accumulator
// changes only on the set bits of the exponent, so ", resultat = <r>\n" is
// kept while it stays. Only nb is formatted every time.
class trace_writer {
  public:
    explicit trace_writer(std::int64_t exponent) {
        std::size_t lines = 0;
        for (std::int64_t d = exponent; d > 0; ++lines) {
            d /= 2;
            heads_[index(d)].make(d, "d = ", ", nb = ");
        }
        // Every line at its longest, the slack of the fixed-size copies after
        // the last one, and the character.
        record_room_ = lines * trace_line_max + trace_line_room + 1;
    }

    // The line of one iteration of calculmodulo for the writer's exponent,
    // at p, which has trace_line_room bytes; returns the line's end.
    char* line(char* p, std::int64_t d, std::int64_t nb, std::int64_t resultat) {
        const remembered_text& head = heads_[index(d)];
        assert(head.value == d && "an exponent other than the writer's");
        p = head.copy(p);
        p = write_decimal(p, nb);
        return tail_.write(p, resultat, ", resultat = ", "\n");
    }

    // Room for the lines of one exponentiation and a byte after them.
    std::size_t record_room() const { return record_room_; }

  private:
    // A value's text between a fixed prefix and suffix, made again only when
    // the value changes, and copied whole (a fixed 40 bytes) otherwise.
    struct remembered_text {
        static constexpr std::size_t capacity = 40;  // the longest, 13 + 20 + 1, and slack
        // Never printed: an exponent printed is not negative, and a remainder
        // has a magnitude below the modulus's, at most 2^63.
        std::int64_t value = INT64_MIN;
        std::size_t size = 0;
        char text[capacity] = {};

        template <std::size_t P, std::size_t S>
        void make(std::int64_t v, const char (&prefix)[P], const char (&suffix)[S]) {
            char* end = text;
            std::memcpy(end, prefix, P - 1);
            end = write_decimal(end + P - 1, v);
            std::memcpy(end, suffix, S - 1);
            size = static_cast<std::size_t>(end + S - 1 - text);
            value = v;
        }

        template <std::size_t P, std::size_t S>
        char* write(char* p, std::int64_t v, const char (&prefix)[P], const char (&suffix)[S]) {
            if (v != value) make(v, prefix, suffix);
            return copy(p);
        }

        char* copy(char* p) const {
            std::memcpy(p, text, capacity);
            return p + size;
        }
    };

    // The printed exponent halves every iteration, so its bit width tells the iteration.
    static std::size_t index(std::int64_t d) {
        return static_cast<std::size_t>(std::bit_width(static_cast<std::uint64_t>(d)));
    }

    std::size_t record_room_ = 0;
    remembered_text heads_[65];  // by the bit width of the printed exponent, 0 to 64
    remembered_text tail_;
};

}  // namespace etape3
