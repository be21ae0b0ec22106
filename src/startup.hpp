// What both programs do before their work: read the options, answer --help
// and --version, and choose the key.
#pragma once

#include <span>
#include <string_view>
#include <variant>

#include "keys.hpp"

namespace etape3 {

struct program_description {
    std::string_view name;
    std::string_view usage;
    setting_rule modulus;
    setting_rule exponent;
};

// The key to work with, or the exit status to end with now: after --help or
// --version, or a refusal already reported.
std::variant<key_values, int> start(const program_description& program,
                                    std::span<char* const> args);

// The arguments after the program name.
inline std::span<char* const> arguments(int argc, char** argv) {
    return {argv + (argc > 0 ? 1 : 0), static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)};
}

}  // namespace etape3
