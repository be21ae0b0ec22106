// The size of pipes on POSIX systems: Linux alone lets a program set it.
#include <fcntl.h>
#include <sys/stat.h>

#include "pipes.hpp"

namespace etape3::platform {

void enlarge_pipe(int fd) {
#ifdef F_SETPIPE_SZ
    constexpr int size = 1 << 20;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return;
    if (fcntl(fd, F_GETPIPE_SZ) < size) fcntl(fd, F_SETPIPE_SZ, size);
#else
    (void)fd;
#endif
}

}  // namespace etape3::platform
