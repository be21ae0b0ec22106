// chiffre's options, its --help, and the settings it runs with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "option.hpp"
#include "result.hpp"

namespace etape3 {

extern const program_spec chiffre_program;

struct chiffre_settings {
    std::int64_t n = 0;                 // from modulus_min_for_bytes to modulus_max
    std::int64_t e = 0;                 // >= 1
    std::optional<std::string> input;   // a file, or "-"; nothing for standard input
    std::optional<std::string> output;  // a file; nothing for standard output (or "-o -")
};

outcome<chiffre_settings> chiffre_settings_of(const values& all);

}  // namespace etape3
