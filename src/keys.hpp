// Choosing the key: each of its two numbers from the command line, else
// from the settings file, and checked against what the program can use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "command_line.hpp"
#include "failure.hpp"

namespace etape3 {

inline constexpr std::string_view default_settings_file = "etape3.conf";

// The largest modulus whose reduced values, below it, multiply without
// wrapping: (n - 1)^2 <= 2^63 - 1.
inline constexpr std::int64_t modulus_max = 3037000500;

struct setting_rule {
    std::string_view name;     // in the file, and the option letter
    std::string_view meaning;  // for messages: "the modulus"
    std::string_view metavar;  // for messages: "MODULUS"
    std::int64_t min;
    std::int64_t max;
};

// What etape3 can decrypt with.
inline constexpr setting_rule decryption_modulus{"n", "the modulus", "MODULUS", 1, modulus_max};
inline constexpr setting_rule private_exponent{"d", "the exponent", "EXPONENT", 1, INT64_MAX};

// What chiffre can encrypt with: every byte value must be below n to come
// back from decryption unchanged.
inline constexpr setting_rule encryption_modulus{"n", "the modulus", "MODULUS", 256, modulus_max};
inline constexpr setting_rule public_exponent{"e", "the exponent", "EXPONENT", 1, INT64_MAX};

struct key_values {
    std::int64_t modulus;
    std::int64_t exponent;
};

// The key from the options in `given` and the settings file it names (or
// etape3.conf, when present); a missing or unusable setting is an error.
outcome<key_values> choose_key(const command_line& given, const setting_rule& modulus,
                               const setting_rule& exponent);

// The same from settings already read: `from_file` is empty when the
// default file is absent; file_name is for messages.
outcome<key_values> choose_key(const command_line& given, const std::optional<settings>& from_file,
                               const std::string& file_name, const setting_rule& modulus,
                               const setting_rule& exponent);

}  // namespace etape3
