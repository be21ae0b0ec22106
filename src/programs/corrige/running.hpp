// corrige --run: a student's program run on the exercise and on a battery
// of inputs of corrige's own, drawn anew at every run, each run checked as
// a copy is.
#pragma once

#include <functional>
#include <optional>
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

// The reports of every run on the exercise (the bytes of its Etape4.bin)
// and the battery, each given to `each` as it ends; and a note on the
// battery, a line or nothing.
struct battery_runs {
    std::vector<copy_report> reports;
    std::string note;
};
battery_runs run_battery(const corrige_settings& settings, const std::string& exercise,
                         const std::function<void(const copy_report&)>& each);

// A student's C source built into a program with the C compiler, cc -O2,
// inside the sandbox and the limits of a run: its bytes; or why not, a
// message naming the source as `shown`, and the reason does-not-compile
// when the compiler refused it.
struct built_program {
    std::optional<std::string> bytes;
    std::string message, reason;
};
built_program build_program(const corrige_settings& settings, const std::string& source,
                            const std::string& shown);

// The report of a source that was not built, named as `path`: wrong for
// does-not-compile when the compiler refused it, else unreadable.
copy_report not_built(const std::string& path, const built_program& built);

// The same, each report and then the note written to out as they come.
std::vector<copy_report> run_all(const corrige_settings& settings, const std::string& exercise,
                                 output_buffer& out);

}  // namespace etape3
