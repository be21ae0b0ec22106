// A library preloaded into a program under test (LD_PRELOAD) to give it the
// failures of a hostile machine.
//
// Named faults, chosen by ETAPE3_FAULT (several with commas between):
//   random       the kernel's random source fails (getentropy: ENOSYS)
//   random-zeros the kernel's random source gives nothing but zeros, so that
//                every name drawn from it is one a neighbour can plant
//   descriptors  no descriptor to spare beyond the standard three
//   pipe-size    pipes cannot grow (F_SETPIPE_SZ: EPERM)
//   no-tmpfile   the file system makes no file without a name (O_TMPFILE:
//                EOPNOTSUPP), as on NFS
//   term-at-link SIGTERM comes while the first link is made
//   term-at-create SIGTERM comes while the first file is made under a new
//                name (O_CREAT | O_EXCL), as the call returns
//   kill-at-fsync SIGKILL, which nothing can catch, comes at the first fsync
//   neighbour-at-link  at the second link, another process has put a file
//                of its own under the name that the first link gave, and
//                the second link fails (EIO)
//   close-stdout closing standard output reports a failure (EIO), as a
//                network file system does for a write it lost
//
// Any call, chosen by ETAPE3_FAIL = CALL:K[:HOW[:ERRNO]]:
//   CALL   a family of calls below (open, write, link, malloc, ...), or any
//   K      the K-th call of that family, counted from the start of the
//          program's own code (the dynamic loader's calls are not counted)
//   HOW    once (the K-th call fails, the default), from (the K-th and
//          every later one), or lie (the K-th does its work, then reports
//          a failure, as a network file system that loses a reply)
//   ERRNO  the errno it fails with, by number; each family has its own
//          default (EIO for most, ENOMEM for allocations)
// With HOW once and a family that the call cannot fail with ERRNO (EINTR
// from stat, say), CALL any skips to the next call that can.
//
// ETAPE3_FAIL_COUNT = FILE writes, at exit, how many calls of each family
// the program made, one "family count" a line, then "any count".
// The C library's checked inline versions of read, readlink and poll would
// stand in the way of the definitions that take their place.
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Whether name is one of the faults of ETAPE3_FAULT, a list with commas.
bool fault_is(const char* name) {
    const char* chosen = std::getenv("ETAPE3_FAULT");
    const std::size_t size = std::strlen(name);
    for (const char* at = chosen; at != nullptr && *at != '\0';) {
        const char* end = std::strchr(at, ',');
        const std::size_t length =
            end == nullptr ? std::strlen(at) : static_cast<std::size_t>(end - at);
        if (length == size && std::strncmp(at, name, size) == 0) return true;
        at = end == nullptr ? nullptr : end + 1;
    }
    return false;
}

// ------------------------------------------------------------- families

enum family {
    f_open,
    f_read,
    f_write,
    f_close,
    f_fsync,
    f_stat,
    f_statfs,
    f_readlink,
    f_link,
    f_rename,
    f_unlink,
    f_fchmod,
    f_fcntl,
    f_poll,
    f_getentropy,
    f_isatty,
    f_dup,
    f_signals,
    f_malloc,
    family_count
};

struct family_info {
    const char* name;
    int error;   // its errno by default
    bool eintr;  // whether the call may fail with EINTR
};

constexpr family_info families[family_count] = {
    {"open", EIO, true},       {"read", EIO, true},      {"write", EIO, true},
    {"close", EIO, true},      {"fsync", EIO, true},     {"stat", EIO, false},
    {"statfs", EIO, false},    {"readlink", EIO, false}, {"link", EIO, true},
    {"rename", EIO, true},     {"unlink", EIO, true},    {"fchmod", EIO, false},
    {"fcntl", EINVAL, false},  {"poll", EINTR, true},    {"getentropy", ENOSYS, false},
    {"isatty", ENOTTY, false}, {"dup", EMFILE, false},   {"signals", EINVAL, false},
    {"malloc", ENOMEM, false},
};

enum class how { none, once, from, lie };

struct plan {
    int target = -1;  // a family, or family_count for any
    long at = 0;
    how way = how::none;
    int error = 0;  // 0: the family's own
};

plan chosen;
bool counting = false;  // from the start of the program's own code
// The process whose calls fail: a child that it forks counts on from its
// count, and would fail the same call again before it runs its program.
pid_t owner = 0;
// Counted and decided atomically: corrige's threads call at once, and a
// count two threads both read would fail two calls instead of one.
std::atomic<bool> fired{false};  // once the failure is given
std::atomic<long> counts[family_count + 1];
std::atomic<long> chosen_at{0};  // chosen.at, moved on past calls that cannot fail so

plan read_plan() {
    plan p;
    const char* text = std::getenv("ETAPE3_FAIL");
    if (text == nullptr) return p;
    char name[32] = {};
    char way[16] = "once";
    int error = 0;
    long at = 0;
    if (std::sscanf(text, "%31[^:]:%ld:%15[^:]:%d", name, &at, way, &error) < 2) return p;
    for (int f = 0; f <= family_count; ++f) {
        if (f == family_count ? std::strcmp(name, "any") == 0
                              : std::strcmp(name, families[f].name) == 0)
            p.target = f;
    }
    p.at = at;
    p.error = error;
    p.way = std::strcmp(way, "from") == 0  ? how::from
            : std::strcmp(way, "lie") == 0 ? how::lie
                                           : how::once;
    return p;
}

// What the call of family f is to do: nothing special (how::none), fail
// before its work, or lie after it; the errno to set in `error`.
how decide(family f, int& error) {
    if (!counting || getpid() != owner) return how::none;
    const long own = counts[f].fetch_add(1) + 1;
    const long any = counts[family_count].fetch_add(1) + 1;
    if (chosen.way == how::none || chosen.target < 0) return how::none;
    const long n = chosen.target == family_count ? any : chosen.target == f ? own : -1;
    if (n < 0) return how::none;
    error = chosen.error != 0 ? chosen.error : families[f].error;
    if (chosen.way == how::from) return n >= chosen.at ? how::from : how::none;
    if (fired.load() || n != chosen_at.load()) return how::none;
    if (error == EINTR && !families[f].eintr) {
        // This call cannot be interrupted: the next one that can takes its place.
        if (chosen.target == family_count) {
            long expected = n;
            chosen_at.compare_exchange_strong(expected, n + 1);
        }
        return how::none;
    }
    if (fired.exchange(true)) return how::none;
    return chosen.way;
}

template <class Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void write_counts() {
    const char* file = std::getenv("ETAPE3_FAIL_COUNT");
    if (file == nullptr) return;
    counting = false;
    static const auto real_open = next<int (*)(const char*, int, ...)>("open");
    static const auto real_write = next<ssize_t (*)(int, const void*, size_t)>("write");
    static const auto real_close = next<int (*)(int)>("close");
    const int fd = real_open(file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    char line[64];
    for (int f = 0; f <= family_count; ++f) {
        const int size =
            std::snprintf(line, sizeof line, "%s %ld\n",
                          f == family_count ? "any" : families[f].name, counts[f].load());
        real_write(fd, line, static_cast<size_t>(size));
    }
    real_close(fd);
}

// Runs once every library is loaded and started, before main: the limit
// then hits the program's own opens alone, and the counts its own calls.
__attribute__((constructor)) void start() {
    if (fault_is("descriptors")) {
        const rlimit three{3, 3};
        setrlimit(RLIMIT_NOFILE, &three);
    }
    chosen = read_plan();
    chosen_at = chosen.at;
    owner = getpid();
    counting = true;
    std::atexit(write_counts);
}

}  // namespace

// The calls, each in the same shape: decide, fail or do the work, lie.
#define FAULTY(family_name, fail_value, call)        \
    int error_ = 0;                                  \
    const how way_ = decide(family_name, error_);    \
    if (way_ == how::once || way_ == how::from) {    \
        errno = error_;                              \
        return fail_value;                           \
    }                                                \
    auto result_ = call;                             \
    if (way_ == how::lie && result_ != fail_value) { \
        errno = error_;                              \
        return fail_value;                           \
    }                                                \
    return result_

extern "C" {

int open(const char* path, int flags, ...) {
    static const auto real = next<int (*)(const char*, int, ...)>("open");
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = va_arg(rest, mode_t);
    va_end(rest);
    if ((flags & O_TMPFILE) == O_TMPFILE && fault_is("no-tmpfile")) {
        errno = EOPNOTSUPP;
        return -1;
    }
    if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL) && fault_is("term-at-create")) {
        const int fd = real(path, flags, mode);
        static bool raised = false;
        if (fd >= 0 && !raised) {
            raised = true;
            raise(SIGTERM);
        }
        return fd;
    }
    FAULTY(f_open, -1, real(path, flags, mode));
}
int open64(const char* path, int flags, ...) __attribute__((alias("open")));
int __open_2(const char* path, int flags) {
    return open(path, flags, 0);
}
int __open64_2(const char* path, int flags) __attribute__((alias("__open_2")));

ssize_t read(int fd, void* buffer, size_t size) {
    static const auto real = next<ssize_t (*)(int, void*, size_t)>("read");
    FAULTY(f_read, static_cast<ssize_t>(-1), real(fd, buffer, size));
}
ssize_t __read_chk(int fd, void* buffer, size_t size, size_t) {
    return read(fd, buffer, size);
}

ssize_t write(int fd, const void* data, size_t size) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    FAULTY(f_write, static_cast<ssize_t>(-1), real(fd, data, size));
}

int close(int fd) {
    static const auto real = next<int (*)(int)>("close");
    if (fd == 1 && fault_is("close-stdout")) {
        real(fd);
        errno = EIO;
        return -1;
    }
    FAULTY(f_close, -1, real(fd));
}

int fsync(int fd) {
    static const auto real = next<int (*)(int)>("fsync");
    if (fault_is("kill-at-fsync")) raise(SIGKILL);
    FAULTY(f_fsync, -1, real(fd));
}

int fstat(int fd, struct stat* st) {
    static const auto real = next<int (*)(int, struct stat*)>("fstat");
    FAULTY(f_stat, -1, real(fd, st));
}
int stat(const char* path, struct stat* st) {
    static const auto real = next<int (*)(const char*, struct stat*)>("stat");
    FAULTY(f_stat, -1, real(path, st));
}
int lstat(const char* path, struct stat* st) {
    static const auto real = next<int (*)(const char*, struct stat*)>("lstat");
    FAULTY(f_stat, -1, real(path, st));
}

int statfs(const char* path, struct statfs* fs) {
    static const auto real = next<int (*)(const char*, struct statfs*)>("statfs");
    FAULTY(f_statfs, -1, real(path, fs));
}

ssize_t readlink(const char* path, char* buffer, size_t size) {
    static const auto real = next<ssize_t (*)(const char*, char*, size_t)>("readlink");
    FAULTY(f_readlink, static_cast<ssize_t>(-1), real(path, buffer, size));
}
ssize_t __readlink_chk(const char* path, char* buffer, size_t size, size_t) {
    return readlink(path, buffer, size);
}

void terminate_at_first_link() {
    static bool raised = false;
    if (raised || !fault_is("term-at-link")) return;
    raised = true;
    raise(SIGTERM);
}

// The name the first link gave, which a neighbour takes at the second.
char first_link[PATH_MAX];
int links_made = 0;

// Whether the neighbour acts now: then the call is to fail.
bool neighbour_takes_first_link(const char* to) {
    if (!fault_is("neighbour-at-link")) return false;
    if (++links_made == 1) {
        std::snprintf(first_link, sizeof first_link, "%s", to);
        return false;
    }
    if (links_made != 2 || first_link[0] == '\0') return false;
    static const auto real_open = next<int (*)(const char*, int, ...)>("open");
    static const auto real_write = next<ssize_t (*)(int, const void*, size_t)>("write");
    static const auto real_close = next<int (*)(int)>("close");
    static const auto real_rename = next<int (*)(const char*, const char*)>("rename");
    char aside[PATH_MAX + 4];
    std::snprintf(aside, sizeof aside, "%s.nb", first_link);
    const int fd = real_open(aside, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        real_write(fd, "the neighbour's\n", 16);
        real_close(fd);
        real_rename(aside, first_link);
    }
    errno = EIO;
    return true;
}

int link(const char* from, const char* to) {
    static const auto real = next<int (*)(const char*, const char*)>("link");
    terminate_at_first_link();
    if (neighbour_takes_first_link(to)) return -1;
    FAULTY(f_link, -1, real(from, to));
}
int linkat(int from_folder, const char* from, int to_folder, const char* to, int flags) {
    static const auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
    terminate_at_first_link();
    // The tests' names are relative to the current folder.
    if (to_folder == AT_FDCWD && neighbour_takes_first_link(to)) return -1;
    FAULTY(f_link, -1, real(from_folder, from, to_folder, to, flags));
}
int rename(const char* from, const char* to) {
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    FAULTY(f_rename, -1, real(from, to));
}
int unlink(const char* path) {
    static const auto real = next<int (*)(const char*)>("unlink");
    FAULTY(f_unlink, -1, real(path));
}
int fchmod(int fd, mode_t mode) {
    static const auto real = next<int (*)(int, mode_t)>("fchmod");
    FAULTY(f_fchmod, -1, real(fd, mode));
}

// Every command the programs give takes an integer or nothing.
int fcntl(int fd, int command, ...) {
    static const auto real = next<int (*)(int, int, ...)>("fcntl");
    va_list rest;
    va_start(rest, command);
    const long argument = va_arg(rest, long);
    va_end(rest);
    if (command == F_SETPIPE_SZ && fault_is("pipe-size")) {
        errno = EPERM;
        return -1;
    }
    FAULTY(f_fcntl, -1, real(fd, command, argument));
}
// The same function under the name that 64-bit file offsets give it.
int fcntl64(int fd, int command, ...) __attribute__((alias("fcntl")));

int poll(pollfd* fds, nfds_t count, int timeout) {
    static const auto real = next<int (*)(pollfd*, nfds_t, int)>("poll");
    FAULTY(f_poll, -1, real(fds, count, timeout));
}

int getentropy(void* buffer, size_t size) {
    if (fault_is("random")) {
        errno = ENOSYS;
        return -1;
    }
    int error = 0;
    const how way = decide(f_getentropy, error);
    if (way != how::none) {
        errno = error;
        return -1;
    }
    if (fault_is("random-zeros")) {
        std::memset(buffer, 0, size);
        return 0;
    }
    // A stand-in source for any other run: never used by a test that checks the bytes.
    auto* p = static_cast<unsigned char*>(buffer);
    for (size_t i = 0; i < size; ++i)
        p[i] = static_cast<unsigned char>(std::rand());
    return 0;
}

int isatty(int fd) {
    static const auto real = next<int (*)(int)>("isatty");
    FAULTY(f_isatty, 0, real(fd));
}

int dup2(int fd, int to) {
    static const auto real = next<int (*)(int, int)>("dup2");
    FAULTY(f_dup, -1, real(fd, to));
}

int sigaction(int signal, const struct sigaction* action, struct sigaction* before) {
    static const auto real =
        next<int (*)(int, const struct sigaction*, struct sigaction*)>("sigaction");
    FAULTY(f_signals, -1, real(signal, action, before));
}
int sigprocmask(int how_, const sigset_t* set, sigset_t* before) {
    static const auto real = next<int (*)(int, const sigset_t*, sigset_t*)>("sigprocmask");
    FAULTY(f_signals, -1, real(how_, set, before));
}

#ifdef ETAPE3_FAULT_ALLOCATIONS
// Allocations: through the C library's own allocator, which needs no dlsym
// (that allocates) to be found. Not in sanitized builds, whose allocator
// is the sanitizer's.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);

void* malloc(size_t size) {
    FAULTY(f_malloc, static_cast<void*>(nullptr), __libc_malloc(size));
}
void* calloc(size_t count, size_t size) {
    FAULTY(f_malloc, static_cast<void*>(nullptr), __libc_calloc(count, size));
}
void* realloc(void* p, size_t size) {
    FAULTY(f_malloc, static_cast<void*>(nullptr), __libc_realloc(p, size));
}
#endif

}  // extern "C"
