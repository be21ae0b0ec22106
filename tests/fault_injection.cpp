// A library preloaded into a program under test (LD_PRELOAD) to give it the
// failures of a hostile machine, chosen by ETAPE3_FAULT:
//   random       the kernel's random source fails (getentropy: ENOSYS)
//   descriptors  no descriptor to spare beyond the standard three
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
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
