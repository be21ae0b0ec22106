// The floor of a sink: writes N bytes to standard output from memory in
// 64 KiB writes, doing nothing else. No program that writes N bytes there
// with write(2) can be faster.
//   floor N
//   floor --grown N       (a pipe grown to 1 MiB first, as etape3 grows
//                          its own: the fair floor of a pipe)
//   floor --vmsplice N    (a pipe grown to 1 MiB, handed the same 64 KiB of
//                          pages, which never change, with vmsplice(2): the
//                          pipe's own limit)
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const bool grown = argc == 3 && std::strcmp(argv[1], "--grown") == 0;
    const bool splice = argc == 3 && std::strcmp(argv[1], "--vmsplice") == 0;
    if (argc != 2 && !grown && !splice) return 2;
    long long left = std::atoll(argv[argc - 1]);
    alignas(4096) static char block[1 << 16];
    std::memset(block, 'x', sizeof block);
#ifdef __linux__
    if (grown || splice) fcntl(1, F_SETPIPE_SZ, 1 << 20);
#else
    if (grown || splice) return 2;
#endif
    while (left > 0) {
        const auto size = static_cast<size_t>(left < static_cast<long long>(sizeof block)
                                                  ? left
                                                  : static_cast<long long>(sizeof block));
#ifdef __linux__
        iovec pages = {block, size};
        const ssize_t done = splice ? vmsplice(1, &pages, 1, 0) : write(1, block, size);
#else
        const ssize_t done = write(1, block, size);
#endif
        if (done <= 0) return 1;
        left -= done;
    }
    return 0;
}
