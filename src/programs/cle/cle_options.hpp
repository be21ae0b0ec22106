// cle's options, its --help, and the settings it runs with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "key_making.hpp"
#include "option.hpp"
#include "result.hpp"

namespace etape3 {

extern const program_spec cle_program;

// A class made in one go: a folder of exercises, one a student.
struct class_settings {
    // How many; without it, as many as the file of names has lines.
    std::optional<std::int64_t> students;
    std::optional<std::string> names;         // a file of their names, one a line
    std::optional<std::string> instructions;  // the teacher's text for every folder
    std::optional<std::string> texts;         // a file of their texts, one a line
    std::optional<std::string> text;  // else the file of the text for all ("-": standard input)
    std::optional<std::string> seed;  // the same class again from the same seed
    bool traps = false;               // text-mode traps in every Etape4.bin
};

// What cle was asked for; it checks the numbers against one another itself.
struct cle_settings {
    std::optional<std::int64_t> p, q;     // both primes, or neither for random ones
    std::optional<std::int64_t> e;        // the public exponent, or nothing for the default
    std::optional<std::int64_t> bits;     // the size of n from random primes, without p and q
    std::optional<std::string> output;    // a new file; nothing for standard output (or "-o -")
    std::optional<std::string> students;  // a new file for n and d alone
    private_modulo modulo = private_modulo::phi;
    std::optional<class_settings> group;  // --class, whose folder is `output`
};

outcome<cle_settings> cle_settings_of(const values& all);

}  // namespace etape3
