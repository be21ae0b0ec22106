// The standard streams and the console on Windows.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "console.hpp"
#include "files.hpp"
#include "unicode.hpp"
#include "windows_names.hpp"

namespace etape3::platform {

namespace {

using windows::errno_of;
using windows::is_folder;

// Under Wine on Linux the program is a Linux process, which a file size
// limit (ulimit -f) would kill with SIGXFSZ where a Windows program expects
// a write that fails: the signal is ignored, as the POSIX build ignores it.
// Wine lets the program's own code call the kernel; nothing of Windows can
// set a Unix signal's disposition.
void ignore_file_size_signal_under_wine() {
#if defined(__x86_64__)
    if (!windows::under_wine()) return;
    using host_version = void(CDECL*)(const char**, const char**);
    const auto host = windows::exported<host_version>(L"ntdll.dll", "wine_get_host_version");
    if (host == nullptr) return;
    const char* system = nullptr;
    const char* release = nullptr;
    host(&system, &release);
    if (system == nullptr || std::strcmp(system, "Linux") != 0) return;
    // struct kernel_sigaction of x86-64 Linux, whose longs are 64 bits
    // where Windows' are 32, with SIG_IGN as its handler.
    struct {
        void* handler;
        std::uint64_t flags;
        void* restorer;
        std::uint64_t mask;
    } ignore{reinterpret_cast<void*>(1), 0, nullptr, 0};
    // 64-bit registers, which Windows' 32-bit long would not name.
    constexpr std::int64_t rt_sigaction = 13, sigxfsz = 25, no_old_action = 0;
    std::int64_t result = rt_sigaction;
    register std::int64_t mask_size asm("r10") = sizeof ignore.mask;
    asm volatile("syscall"
                 : "+a"(result)
                 : "D"(sigxfsz), "S"(&ignore), "d"(no_old_action), "r"(mask_size)
                 : "rcx", "r11", "memory");
#endif
}

}  // namespace

int prepare_standard_streams() {
    ignore_file_size_signal_under_wine();
    for (int fd = 0; fd <= 2; ++fd) {
        if (_get_osfhandle(fd) == -1 || is_folder(fd)) {
            const int null = _open("NUL", _O_RDONLY | _O_BINARY);
            if (null < 0) return errno;
            if (null != fd) {
                _dup2(null, fd);
                _close(null);
            }
        }
        _setmode(fd, _O_BINARY);
    }
    return 0;
}

int close_standard_output() {
    return _close(standard_output) == 0 ? 0 : errno;
}

bool is_terminal(int fd) {
    // _isatty is true for every character device, NUL included.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

int write_text(int fd, std::string_view text) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || GetConsoleMode(handle, &mode) == 0)
        return write_all(fd, text.data(), text.size());
    const auto units = utf8_to_utf16(text);
    if (!units) return write_all(fd, text.data(), text.size());
    for (std::size_t at = 0; at < units->size();) {
        DWORD written = 0;
        const auto size = static_cast<DWORD>(std::min<std::size_t>(units->size() - at, 16384));
        if (WriteConsoleW(handle, units->data() + at, size, &written, nullptr) == 0)
            return errno_of(GetLastError());
        at += written;
    }
    return 0;
}

void write_error_line(std::string_view line) {
    // To a console as UTF-16, so that names in any script show.
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (error != INVALID_HANDLE_VALUE && GetConsoleMode(error, &mode) != 0) {
        if (const auto units = utf8_to_utf16(std::string(line) + "\r\n")) {
            DWORD written = 0;
            WriteConsoleW(error, units->data(), static_cast<DWORD>(units->size()), &written,
                          nullptr);
            return;
        }
    }
    const std::string text = std::string(line) + "\n";
    write_all(standard_error, text.data(), text.size());
}

}  // namespace etape3::platform
