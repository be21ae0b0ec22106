// What a program is started with: its arguments and its environment.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace etape3::platform {

// The program's arguments, the program's name first, in UTF-8 on Windows
// (read from the system's UTF-16 command line, whatever the code page) and
// as they are elsewhere.
std::vector<std::string> arguments(int argc, char** argv);

// The value of an environment variable that is set and not empty, in UTF-8
// on Windows too.
std::optional<std::string> environment_variable(const char* name);

}  // namespace etape3::platform
