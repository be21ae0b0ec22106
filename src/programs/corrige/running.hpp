// corrige --run: a student's program run on the exercise and on a battery
// of inputs of corrige's own, each run checked as a copy is.
#pragma once

#include <vector>

#include "corrige_options.hpp"
#include "output.hpp"
#include "report.hpp"

namespace etape3 {

// The report of every run, written to out as each ends.
std::vector<copy_report> run_all(const corrige_settings& settings, output_buffer& out);

}  // namespace etape3
