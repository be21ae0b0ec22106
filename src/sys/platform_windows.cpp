// The operating-system calls on Windows, through the wide (UTF-16) API.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
// windows.h first: these need its types.
#include <bcrypt.h>
#include <sddl.h>
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform.hpp"
#include "unicode.hpp"
#include "windows_names.hpp"

namespace etape3::platform {

namespace windows {

std::optional<std::wstring> wide(const std::string& path) {
    const auto units = utf8_to_utf16(path);
    if (!units) return std::nullopt;
    return std::wstring(units->begin(), units->end());
}

int errno_of(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_FILE_TOO_LARGE:
            return EFBIG;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
            return EPIPE;
        case ERROR_INVALID_HANDLE:
            return EBADF;
        default:
            return EIO;
    }
}

bool under_wine() {
    static const bool wine =
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

}  // namespace windows

namespace {

using windows::errno_of;
using windows::wide;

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

// A descriptor that stands for a folder: what Wine gives a program for a
// standard stream that its Unix parent closed (the current directory).
bool is_folder(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    FILE_STANDARD_INFO standard{};
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK &&
           GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) !=
               0 &&
           standard.Directory != 0;
}

// What tells one file from another: its volume and its index on it, with
// its size and last write for when Wine cannot tell the volume of a
// descriptor that the Unix process starting it gave it (volume 0).
struct file_identity {
    ULONGLONG volume = 0;
    FILE_ID_128 id{};
    LONGLONG size = 0;
    LONGLONG written = 0;
};

std::optional<file_identity> identity_of(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK)
        return std::nullopt;
    file_identity identity;
    FILE_ID_INFO id{};
    if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id) != 0) {
        identity.volume = id.VolumeSerialNumber;
        identity.id = id.FileId;
    } else {
        // Before Windows 8, or on a file system without 128-bit indexes.
        BY_HANDLE_FILE_INFORMATION info{};
        if (GetFileInformationByHandle(handle, &info) == 0) return std::nullopt;
        identity.volume = info.dwVolumeSerialNumber;
        const ULONGLONG index = (ULONGLONG{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
        std::memcpy(identity.id.Identifier, &index, sizeof index);
    }
    FILE_STANDARD_INFO standard{};
    FILE_BASIC_INFO basic{};
    if (GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) == 0 ||
        GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) == 0)
        return std::nullopt;
    identity.size = standard.EndOfFile.QuadPart;
    identity.written = basic.LastWriteTime.QuadPart;
    return identity;
}

bool is_directory(const std::wstring& name) {
    const DWORD attributes = GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

sys_result<int> open_wide(const std::string& path, int flags) {
    const auto name = wide(path);
    if (!name) return {-1, EINVAL};
    const int fd = _wopen(name->c_str(), flags);
    if (fd >= 0) return {fd, 0};
    // Windows denies the opening of a directory as a file.
    if (errno == EACCES && is_directory(*name)) return {-1, EISDIR};
    return {-1, errno};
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
    write_all(2, text.data(), text.size());
}

std::optional<std::string> environment_variable(const char* name) {
    const auto wide_name = wide(name);
    if (!wide_name) return std::nullopt;
    const wchar_t* value = _wgetenv(wide_name->c_str());
    if (value == nullptr || *value == L'\0') return std::nullopt;
    const std::wstring text(value);
    return utf16_to_utf8(std::u16string(text.begin(), text.end()));
}

bool text_is_utf8() {
    return true;
}

bool system_language_is_french() {
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_FRENCH;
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

bool is_pipe_or_file(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) return false;
    const DWORD type = GetFileType(handle);
    return type == FILE_TYPE_PIPE || (type == FILE_TYPE_DISK && !is_folder(fd));
}

bool is_terminal(int fd) {
    // _isatty is true for every character device, NUL included.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

sys_result<int> open_for_reading(const std::string& path) {
    return open_wide(path, _O_RDONLY | _O_BINARY);
}

sys_result<int> open_without_waiting(const std::string& path) {
    return open_for_reading(path);
}

bool is_file_at(int fd, const std::string& path) {
    const auto name = wide(path);
    if (!name) return false;
    const HANDLE handle =
        CreateFileW(name->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const int other = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY);
    if (other < 0) {
        CloseHandle(handle);
        return false;
    }
    const bool same = same_file(fd, other);
    _close(other);
    return same;
}

void close_descriptor(int fd) {
    _close(fd);
}

void enlarge_pipe(int) {}

int close_standard_output() {
    return _close(standard_output) == 0 ? 0 : errno;
}

bool is_own_output(int) {
    // A pipe has no name to give on Windows.
    return false;
}

int random_bytes(void* buffer, std::size_t size) {
    return BCryptGenRandom(nullptr, static_cast<PUCHAR>(buffer), static_cast<ULONG>(size),
                           BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0
               ? 0
               : EIO;
}

bool is_dangling_link(const std::string&) {
    return false;
}

bool same_file(int fd, int other) {
    const auto a = identity_of(fd);
    const auto b = identity_of(other);
    if (!a || !b || std::memcmp(&a->id, &b->id, sizeof a->id) != 0) return false;
    if (a->volume != 0 && b->volume != 0) return a->volume == b->volume;
    return a->size == b->size && a->written == b->written;
}

sys_result<std::size_t> read_some(int fd, void* buffer, std::size_t size) {
    const int got = _read(fd, buffer, static_cast<unsigned>(size < INT_MAX ? size : INT_MAX));
    if (got < 0) return {0, errno};
    return {static_cast<std::size_t>(got), 0};
}

// Why a write failed, as the C library says it.
int write_error(DWORD error) {
    // A handle opened for reading alone: the null device that stands for a
    // closed standard stream.
    if (error == ERROR_ACCESS_DENIED) return EBADF;
    // Wine leaves the EFBIG of a file size limit without a Windows error of
    // its own; nothing else fails a write to a file that way.
    if (error == ERROR_GEN_FAILURE && windows::under_wine()) return EFBIG;
    return errno_of(error);
}

int write_all(int fd, const char* data, std::size_t size) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) return EBADF;
    while (size > 0) {
        DWORD done = 0;
        const auto part = static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30));
        if (WriteFile(handle, data, part, &done, nullptr) == 0) return write_error(GetLastError());
        if (done == 0) return ENOSPC;  // a device that accepts nothing more
        data += done;
        size -= done;
    }
    return 0;
}

}  // namespace etape3::platform
