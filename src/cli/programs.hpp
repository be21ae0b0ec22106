// Each program's table of options and settings, its --help, and the one
// function that turns the values given into that program's own settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "decrypt.hpp"
#include "option.hpp"
#include "result.hpp"

namespace etape3 {

extern const program_spec etape3_program;
extern const program_spec chiffre_program;
extern const program_spec cle_program;

struct etape3_settings {
    key k;
    bool quiet = false;
    bool explain = false;
    std::optional<std::string> input;  // a file, or "-"; nothing for Etape4.bin
    bool settings_from_standard_input = false;
};

struct chiffre_settings {
    std::int64_t n = 0, e = 0;          // n from modulus_min_for_bytes to modulus_max, e >= 1
    std::optional<std::string> input;   // a file, or "-"; nothing for standard input
    std::optional<std::string> output;  // a file, or "-"; nothing for standard output
};

struct cle_settings {
    std::optional<std::int64_t> p, q, e, bits;
    std::optional<std::string> output;    // a new file, or "-"; nothing for standard output
    std::optional<std::string> students;  // a new file for n and d alone
    bool lambda = false;                  // d modulo lambda(n) rather than phi(n)
};

outcome<etape3_settings> etape3_settings_of(const values& given);
outcome<chiffre_settings> chiffre_settings_of(const values& given);
outcome<cle_settings> cle_settings_of(const values& given);

}  // namespace etape3
