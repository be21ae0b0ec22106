// corrige --run: a student's program run on the exercise and on a battery
// of inputs of corrige's own, drawn anew at every run, each run checked as
// a copy is.
#pragma once

#include <string>
#include <vector>

#include "corrige_options.hpp"
#include "output.hpp"
#include "report.hpp"
#include "result.hpp"

namespace etape3 {

// Whether programs may be run: inside the sandbox, which must work here, or
// without it when --no-sandbox says so, which is warned of once.
result can_run(const corrige_settings& settings);

// The exercise that runs copy into their folders, a regular file of a
// bounded size.
outcome<std::string> read_exercise(const std::string& path);

// The seed that this run of corrige draws its batteries from.
const std::string& battery_seed(const corrige_settings& settings);

// The report of every run on the exercise (the bytes of its Etape4.bin)
// and the battery, written to out as each ends.
std::vector<copy_report> run_all(const corrige_settings& settings, const std::string& exercise,
                                 output_buffer& out);

}  // namespace etape3
