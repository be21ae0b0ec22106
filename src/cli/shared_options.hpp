// The options that several programs share, built once: the settings file,
// and the numbers of a key that are read from it as well.
#pragma once

#include <cstdint>
#include <string_view>

#include "limits.hpp"
#include "option.hpp"
#include "translation.hpp"

namespace etape3 {

inline constexpr option settings_file_option{
    .name = "config",
    .letter = 'c',
    .long_name = "config",
    .kind = value_kind::text,
    .metavar = translatable("FILE"),
    .meaning = translatable("the settings file"),
    .purpose = translatable("the settings file that holds a key"),
    .names_settings_file = true};

// n, from min to the largest modulus whose products do not wrap.
constexpr option modulus_option(std::int64_t min) {
    return {.name = "n",
            .letter = 'n',
            .kind = value_kind::integer,
            .metavar = translatable("MODULUS"),
            .meaning = translatable("the modulus n"),
            .min = min,
            .max = modulus_max,
            .required = true,
            .in_settings_file = true};
}

// The exponent a program computes with: d for etape3, e for chiffre.
constexpr option exponent_option(std::string_view name, char letter, std::string_view meaning) {
    return {.name = name,
            .letter = letter,
            .kind = value_kind::integer,
            .metavar = translatable("EXPONENT"),
            .meaning = meaning,
            .min = exponent_min,
            .max = exponent_max,
            .required = true,
            .in_settings_file = true};
}

// A setting of the shared settings file that is another program's: read,
// and checked to be an integer, but not used.
constexpr option other_programs_setting(std::string_view name, std::string_view meaning) {
    return {.name = name,
            .kind = value_kind::integer,
            .meaning = meaning,
            .on_command_line = false,
            .in_settings_file = true};
}

}  // namespace etape3
