// A library preloaded into a program under test (LD_PRELOAD) to give it the
// failures of a hostile machine, chosen by ETAPE3_FAULT:
//   random       the kernel's random source fails (getentropy: ENOSYS)
//   descriptors  no descriptor to spare beyond the standard three
//   vmsplice     pipes take two calls' pages, then refuse them (EINVAL)
//   pipe-size    pipes cannot grow (F_SETPIPE_SZ: EPERM)
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

bool fault_is(const char* name) {
    const char* chosen = std::getenv("ETAPE3_FAULT");
    return chosen != nullptr && std::strcmp(chosen, name) == 0;
}

// Runs once every library is loaded, before main: the limit then hits the
// program's own opens alone.
__attribute__((constructor)) void limit_descriptors() {
    if (!fault_is("descriptors")) return;
    const rlimit three{3, 3};
    setrlimit(RLIMIT_NOFILE, &three);
}

}  // namespace

extern "C" int getentropy(void* buffer, std::size_t size) {
    if (fault_is("random")) {
        errno = ENOSYS;
        return -1;
    }
    // A stand-in source for any other run: never used by a test that checks the bytes.
    auto* p = static_cast<unsigned char*>(buffer);
    for (std::size_t i = 0; i < size; ++i)
        p[i] = static_cast<unsigned char>(std::rand());
    return 0;
}

extern "C" ssize_t vmsplice(int fd, const iovec* pieces, std::size_t count, unsigned flags) {
    static int calls = 0;
    if (fault_is("vmsplice") && ++calls > 2) {
        errno = EINVAL;
        return -1;
    }
    using real = ssize_t (*)(int, const iovec*, std::size_t, unsigned);
    static const auto next = reinterpret_cast<real>(dlsym(RTLD_NEXT, "vmsplice"));
    return next(fd, pieces, count, flags);
}

// Every command the programs give takes an integer or nothing.
extern "C" int fcntl(int fd, int command, ...) {
    using real = int (*)(int, int, ...);
    static const auto next = reinterpret_cast<real>(dlsym(RTLD_NEXT, "fcntl"));
    va_list rest;
    va_start(rest, command);
    const long argument = va_arg(rest, long);
    va_end(rest);
    if (command == F_SETPIPE_SZ && fault_is("pipe-size")) {
        errno = EPERM;
        return -1;
    }
    return next(fd, command, argument);
}

// The same function under the name that 64-bit file offsets give it.
extern "C" int fcntl64(int fd, int command, ...) __attribute__((alias("fcntl")));
