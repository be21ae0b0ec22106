// How the programs end: the one place where a failure becomes a message on
// standard error, "<program>: <message>", and an exit status.
#pragma once

#include <string_view>

#include "failure.hpp"
#include "output.hpp"

namespace etape3 {

// Writes the message and gives the failure's status.
int report(std::string_view program, const failure& error);

// The status once everything buffered for standard output is written: a
// closed pipe ends the program quietly, as it does any filter; any other
// output failure is reported.
int finish_output(std::string_view program, output_buffer& out, const descriptor_sink& sink);

// Writes text to standard output, for --help and --version.
int print(std::string_view program, std::string_view text);

}  // namespace etape3
