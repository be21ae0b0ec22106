// Arguments and environment on POSIX systems: bytes, as they are.
#include <cstdlib>

#include "process.hpp"

namespace etape3::platform {

std::vector<std::string> arguments(int argc, char** argv) {
    return {argv, argv + argc};
}

std::optional<std::string> environment_variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

}  // namespace etape3::platform
