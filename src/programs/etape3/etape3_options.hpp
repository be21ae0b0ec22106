// etape3's options, its --help, and the settings it runs with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "decrypt.hpp"
#include "option.hpp"
#include "result.hpp"

namespace etape3 {

extern const program_spec etape3_program;

// What etape3 writes for each record: its trace, its byte alone, or its
// explanation step by step.
enum class output_mode { trace, quiet, explain, worksheet };

struct etape3_settings {
    key k;
    output_mode mode = output_mode::trace;
    std::optional<std::string> input;  // a file, or "-"; nothing for Etape4.bin
    bool settings_from_standard_input = false;
    bool lesson = false;                 // 3^5 mod 100 explained, with no file read
    std::uint64_t worksheet_record = 0;  // for output_mode::worksheet, from 1
};

outcome<etape3_settings> etape3_settings_of(const values& all);

}  // namespace etape3
