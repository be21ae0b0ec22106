// How every program runs: its options and settings read from its table,
// --help and --version answered, its work done, and the one place where a
// failure becomes a message on standard error, "<program>: <message>", and
// an exit status.
#pragma once

#include <functional>
#include <string_view>

#include "option.hpp"
#include "output.hpp"
#include "result.hpp"

namespace etape3 {

// Writes "<program>: warning: <text>"; the run goes on.
void warn(std::string_view program, std::string_view text);

// Writes "<program>: <text>", what was done, on standard error, where it
// never mixes with what the program writes.
void tell(std::string_view program, std::string_view text);

// Success once everything buffered for standard output is written. A closed
// pipe is a quiet failure, since it ends any filter; any other output
// failure has a message.
result finish_output(output_buffer& out);

// Writes text to standard output, and succeeds once all of it is written.
result write_standard_output(std::string_view text);

// The exit status of the program run with argv, doing `work` with the
// values that its command line and settings give; an option of another
// program of `family` is told so.
int run_program(const program_spec& program, program_family family, int argc, char** argv,
                const std::function<result(const values&)>& work);

// The same, with the program's own settings, made from the values by `typed`.
template <class Settings>
int run_program(const program_spec& program, program_family family, int argc, char** argv,
                outcome<Settings> (*typed)(const values&), result (*work)(const Settings&)) {
    return run_program(program, family, argc, argv, [typed, work](const values& all) -> result {
        const auto settings = typed(all);
        if (!settings.ok()) return settings.error();
        return work(settings.value());
    });
}

}  // namespace etape3
