// What errno values mean to the programs, the same on every system.
#pragma once

namespace etape3::platform {

// errno of a write to a pipe whose reader has gone.
bool is_broken_pipe(int error);

// errno of a failure of the machine rather than of what the user named:
// no descriptor or memory to spare, a device that fails.
bool is_resource_failure(int error);

}  // namespace etape3::platform
