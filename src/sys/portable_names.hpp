// The names a file or folder can take on every system that a class's
// folder may be copied to: Linux, macOS and Windows, and the shells that
// name them.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace etape3::platform {

enum class name_problem {
    empty,
    too_long,  // longer than portable_name_max bytes
    not_utf8,
    forbidden_character,     // a control character, or one of / \ : * ? " < > |
    starts_with_dot,         // hidden
    starts_with_dash,        // taken for an option by commands such as corrige *.txt
    ends_with_dot_or_space,  // taken away by Windows
    windows_device,  // CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, whatever follows a dot
};

inline constexpr std::size_t portable_name_max = 100;

// What keeps `name` from being a name on every system, or nothing.
std::optional<name_problem> portable_name_problem(std::string_view name);

}  // namespace etape3::platform
