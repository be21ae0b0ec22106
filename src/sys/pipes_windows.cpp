// Windows sets the size of a pipe when it is made: nothing to do here.
#include "pipes.hpp"

namespace etape3::platform {

void enlarge_pipe(int) {}

}  // namespace etape3::platform
