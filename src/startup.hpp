// What every program does around its work: read its options and settings
// from its table, answer --help and --version, run the work, and turn what
// went wrong into a message and an exit status.
#pragma once

#include "failure.hpp"
#include "options.hpp"

namespace etape3 {

// The exit status of the program run with argv.
int run_program(const program_spec& program, int argc, char** argv, result (*work)(const values&));

}  // namespace etape3
