// corrige --run: a student's program run on the exercise and on a battery
// of inputs of corrige's own, each run checked as a copy is.
#pragma once

#include <string>
#include <vector>

#include "corrige_options.hpp"
#include "output.hpp"
#include "report.hpp"

namespace etape3 {

// The report of every run on the exercise (the bytes of its Etape4.bin)
// and the battery, written to out as each ends.
std::vector<copy_report> run_all(const corrige_settings& settings, const std::string& exercise,
                                 output_buffer& out);

}  // namespace etape3
