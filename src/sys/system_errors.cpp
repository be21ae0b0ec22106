// What errno values mean, the same on every system.
#include <cerrno>
#include <cstring>

#include <string_view>

#include "platform.hpp"
#include "text.hpp"

namespace etape3::platform {

namespace {

// The errors the programs may meet, by the C library's English text, so that
// the catalogue translates them wherever the C library has no French.
struct known_error {
    int value;
    std::string_view english;
};

constexpr known_error known_errors[] = {
    {ENOENT, translatable("No such file or directory")},
    {EACCES, translatable("Permission denied")},
    {EPERM, translatable("Operation not permitted")},
    {EISDIR, translatable("Is a directory")},
    {ENOTDIR, translatable("Not a directory")},
    {EEXIST, translatable("File exists")},
    {ENOSPC, translatable("No space left on device")},
    {EFBIG, translatable("File too large")},
    {EMFILE, translatable("Too many open files")},
    {ENFILE, translatable("Too many open files in system")},
    {ENOMEM, translatable("Cannot allocate memory")},
    {EIO, translatable("Input/output error")},
    {EBADF, translatable("Bad file descriptor")},
    {ENOSYS, translatable("Function not implemented")},
    {EPIPE, translatable("Broken pipe")},
    {ENODEV, translatable("No such device")},
    {ENXIO, translatable("No such device or address")},
    {EINVAL, translatable("Invalid argument")},
    {ELOOP, translatable("Too many levels of symbolic links")},
    {ENAMETOOLONG, translatable("File name too long")},
    {EROFS, translatable("Read-only file system")},
    {ETXTBSY, translatable("Text file busy")},
    {EAGAIN, translatable("Resource temporarily unavailable")},
    {EBUSY, translatable("Device or resource busy")},
    {EXDEV, translatable("Invalid cross-device link")},
    {ENOBUFS, translatable("No buffer space available")},
#ifdef EDQUOT
    {EDQUOT, translatable("Disk quota exceeded")},
#endif
};

}  // namespace

std::string error_text(int error) {
    for (const known_error& known : known_errors) {
        if (known.value != error) continue;
        // In English, the C library's own words, which may differ a little.
        const std::string_view translated = tr(known.english);
        if (translated.data() != known.english.data()) return std::string(translated);
        break;
    }
    return std::strerror(error);
}

bool is_broken_pipe(int error) {
    return error == EPIPE;
}

bool is_resource_failure(int error) {
    return error == EMFILE || error == ENFILE || error == ENOMEM || error == EIO ||
           error == ENOBUFS;
}

}  // namespace etape3::platform
