// The floor of a sink: writes N bytes to standard output from memory in
// 64 KiB writes, doing nothing else. No program that writes N bytes there
// can be faster.
//   floor N
#include <unistd.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    long long left = std::atoll(argv[1]);
    static char block[1 << 16];
    std::memset(block, 'x', sizeof block);
    while (left > 0) {
        const auto size = static_cast<size_t>(left < static_cast<long long>(sizeof block)
                                                  ? left
                                                  : static_cast<long long>(sizeof block));
        const ssize_t done = write(1, block, size);
        if (done <= 0) return 1;
        left -= done;
    }
    return 0;
}
