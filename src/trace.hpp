// The trace line of one square-and-multiply iteration:
// "d = <d>, nb = <nb>, resultat = <resultat>\n".
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "decimal.hpp"
#include "output.hpp"

namespace etape3 {

inline constexpr std::size_t trace_line_max =
    sizeof "d = " + sizeof ", nb = " + sizeof ", resultat = " + 3 * decimal_max - 2;

namespace detail {
template <std::size_t N>
inline char* write_text(char* p, const char (&text)[N]) {
    std::memcpy(p, text, N - 1);
    return p + N - 1;
}
}  // namespace detail

// Writes trace lines into an output buffer. Most numbers are copied rather
// than formatted: the exponent printed in an iteration is the same in every
// record, and the accumulator changes only on the set bits of the exponent,
// so both keep their last text.
class trace_writer {
  public:
    explicit trace_writer(output_buffer& out) : out_(out) {}

    void operator()(std::int64_t d, std::int64_t nb, std::int64_t resultat) {
        char* p = out_.room(trace_line_max);
        p = detail::write_text(p, "d = ");
        // The printed exponent halves every iteration, so its bit width tells the iteration.
        p = exponents_[std::bit_width(static_cast<std::uint64_t>(d))].write(p, d);
        p = detail::write_text(p, ", nb = ");
        p = write_decimal(p, nb);
        p = detail::write_text(p, ", resultat = ");
        p = accumulator_.write(p, resultat);
        *p++ = '\n';
        out_.commit(p);
    }

    output_buffer& out() { return out_; }

  private:
    // A value with its text, written again by copying while the value stays.
    struct remembered_number {
        std::int64_t value = 0;
        std::size_t size = 1;
        char text[decimal_max] = {'0'};

        char* write(char* p, std::int64_t v) {
            if (v != value) {
                char* end = write_decimal(p, v);
                value = v;
                size = static_cast<std::size_t>(end - p);
                std::memcpy(text, p, decimal_max);
                return end;
            }
            std::memcpy(p, text, decimal_max);
            return p + size;
        }
    };

    output_buffer& out_;
    remembered_number exponents_[65];  // by bit width, 0 to 64
    remembered_number accumulator_;
};

}  // namespace etape3
