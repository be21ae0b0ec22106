// The trace line of one square-and-multiply iteration:
// "d = <d>, nb = <nb>, resultat = <resultat>\n".
#pragma once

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

// Writes the line at p, which has room for trace_line_max bytes; returns its end.
inline char* write_trace_line(char* p, std::int64_t d, std::int64_t nb, std::int64_t resultat) {
    p = detail::write_text(p, "d = ");
    p = write_decimal(p, d);
    p = detail::write_text(p, ", nb = ");
    p = write_decimal(p, nb);
    p = detail::write_text(p, ", resultat = ");
    p = write_decimal(p, resultat);
    *p++ = '\n';
    return p;
}

inline void write_trace_line(output_buffer& out, std::int64_t d, std::int64_t nb,
                             std::int64_t resultat) {
    out.commit(write_trace_line(out.room(trace_line_max), d, nb, resultat));
}

}  // namespace etape3
