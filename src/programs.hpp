// Each program's table of options and settings, and its --help.
#pragma once

#include <cstdint>

#include "options.hpp"

namespace etape3 {

// The largest modulus whose reduced values, below it, multiply without
// wrapping: (n - 1)^2 <= 2^63 - 1.
inline constexpr std::int64_t modulus_max = 3037000500;

extern const program_spec etape3_program;
extern const program_spec chiffre_program;
extern const program_spec cle_program;

}  // namespace etape3
