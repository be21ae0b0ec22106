// How the programs end: the one place where a failure becomes a message on
// standard error, "<program>: <message>", and an exit status.
#pragma once

#include <string_view>

#include "failure.hpp"
#include "output.hpp"

namespace etape3 {

// The failure of a system call on what messages call `shown`, as err(3)
// says it: "<shown>: <the system's text for error>".
failure system_failure(std::string_view shown, int error, int status = exit_failure);

// Writes the failure's message, unless it has none, and gives its status.
int report(std::string_view program, const failure& error);

// Writes "<program>: warning: <text>"; the run goes on.
void warn(std::string_view program, std::string_view text);

// Success once everything buffered for standard output is written. A closed
// pipe is a quiet failure, since it ends any filter; any other output
// failure has a message.
result finish_output(output_buffer& out);

}  // namespace etape3
