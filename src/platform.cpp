#include "platform.hpp"

#include <cerrno>
#include <climits>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
// windows.h first: these need its types.
#include <bcrypt.h>
#include <shellapi.h>

#include <optional>

#include "unicode.hpp"
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace etape3::platform {

#ifdef _WIN32

namespace {

// A UTF-8 path as the wide API takes it; a path that is not UTF-8 names no
// file.
std::optional<std::wstring> wide(const std::string& path) {
    const auto units = utf8_to_utf16(path);
    if (!units) return std::nullopt;
    return std::wstring(units->begin(), units->end());
}

int open_wide(const std::string& path, int flags, int mode = 0) {
    const auto name = wide(path);
    if (!name) {
        errno = EINVAL;
        return -1;
    }
    return _wopen(name->c_str(), flags, mode);
}

}  // namespace

void use_binary_standard_streams() {
    for (int fd : {0, 1, 2})
        _setmode(fd, _O_BINARY);
}

std::vector<std::string> arguments(int, char**) {
    int count = 0;
    wchar_t** wide_arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> all;
    for (int i = 0; wide_arguments != nullptr && i < count; ++i) {
        const std::wstring_view argument = wide_arguments[i];
        const std::u16string units(argument.begin(), argument.end());
        // An unpaired surrogate, which no file name of a script holds, becomes U+FFFD.
        all.push_back(utf16_to_utf8(units).value_or("\xEF\xBF\xBD"));
    }
    LocalFree(wide_arguments);
    return all;
}

namespace {

// Writes line to standard error when it is a console, as UTF-16 so that
// names in any script show; false when it is not one.
bool write_to_console(std::string_view line) {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (error == INVALID_HANDLE_VALUE || GetConsoleMode(error, &mode) == 0) return false;
    const auto units = utf8_to_utf16(std::string(line) + "\r\n");
    if (!units) return false;
    DWORD written = 0;
    WriteConsoleW(error, units->data(), static_cast<DWORD>(units->size()), &written, nullptr);
    return true;
}

}  // namespace

bool is_terminal(int fd) {
    return _isatty(fd) != 0;
}

int open_for_reading(const std::string& path) {
    return open_wide(path, _O_RDONLY | _O_BINARY);
}

int open_without_waiting(const std::string& path) {
    return open_for_reading(path);
}

void close_descriptor(int fd) {
    _close(fd);
}

int create_private_file(const std::string& path) {
    // The file's access comes from its folder's permissions, as for any file on Windows.
    return open_wide(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

void remove_file(const std::string& path) {
    if (const auto name = wide(path)) _wunlink(name->c_str());
}

bool random_bytes(void* buffer, std::size_t size) {
    return BCryptGenRandom(nullptr, static_cast<PUCHAR>(buffer), static_cast<ULONG>(size),
                           BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

bool is_dangling_link(const std::string&) {
    return false;
}

bool same_file(int fd, int other) {
    BY_HANDLE_FILE_INFORMATION a, b;
    const auto info = [](int descriptor, BY_HANDLE_FILE_INFORMATION& out) {
        const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
        return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK &&
               GetFileInformationByHandle(handle, &out) != 0;
    };
    return info(fd, a) && info(other, b) && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

std::ptrdiff_t read_some(int fd, void* buffer, std::size_t size) {
    return _read(fd, buffer, static_cast<unsigned>(size < INT_MAX ? size : INT_MAX));
}

int write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const int done = _write(fd, data, static_cast<unsigned>(size < INT_MAX ? size : INT_MAX));
        if (done < 0) return errno;
        if (done == 0) return ENOSPC;  // a device that accepts nothing more
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return 0;
}

#else

namespace {

// After EAGAIN on a non-blocking descriptor: waits until it is ready.
void wait_until_ready(int fd, short events) {
    pollfd ready{fd, events, 0};
    while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
    }
}

bool would_block(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

int open_retrying(const std::string& path, int flags) {
    int fd;
    do
        fd = open(path.c_str(), flags | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

void use_binary_standard_streams() {}

std::vector<std::string> arguments(int argc, char** argv) {
    return {argv, argv + argc};
}

bool is_terminal(int fd) {
    return isatty(fd) != 0;
}

int open_for_reading(const std::string& path) {
    return open_retrying(path, O_RDONLY);
}

int open_without_waiting(const std::string& path) {
    return open_retrying(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
}

void close_descriptor(int fd) {
    close(fd);
}

int create_private_file(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
}

void remove_file(const std::string& path) {
    unlink(path.c_str());
}

bool random_bytes(void* buffer, std::size_t size) {
    const int fd = open_retrying("/dev/urandom", O_RDONLY);
    if (fd < 0) return false;
    auto* p = static_cast<char*>(buffer);
    while (size > 0) {
        const std::ptrdiff_t got = read_some(fd, p, size);
        if (got <= 0) break;
        p += got;
        size -= static_cast<std::size_t>(got);
    }
    close(fd);
    return size == 0;
}

bool is_dangling_link(const std::string& path) {
    struct stat link;
    struct stat target;
    return lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
           stat(path.c_str(), &target) != 0 && errno == ENOENT;
}

bool same_file(int fd, int other) {
    struct stat a;
    struct stat b;
    return fstat(fd, &a) == 0 && fstat(other, &b) == 0 && S_ISREG(a.st_mode) &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::ptrdiff_t read_some(int fd, void* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = read(fd, buffer, size);
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        if (!would_block(errno)) return -1;
        wait_until_ready(fd, POLLIN);
    }
}

int write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t done = write(fd, data, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            if (!would_block(errno)) return errno;
            wait_until_ready(fd, POLLOUT);
            continue;
        }
        if (done == 0) return ENOSPC;
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return 0;
}

#endif

void write_error_line(std::string_view line) {
#ifdef _WIN32
    if (write_to_console(line)) return;
#endif
    const std::string text = std::string(line) + "\n";
    write_all(2, text.data(), text.size());
}

std::string error_text(int error) {
    return std::strerror(error);
}

bool is_broken_pipe(int error) {
    return error == EPIPE;
}

}  // namespace etape3::platform
