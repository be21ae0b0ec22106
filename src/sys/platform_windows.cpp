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
#include <optional>

#include "platform.hpp"
#include "unicode.hpp"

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
    for (int fd = 0; fd <= 2; ++fd) {
        if (_get_osfhandle(fd) == -1) {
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
    return type == FILE_TYPE_PIPE || type == FILE_TYPE_DISK;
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
    BY_HANDLE_FILE_INFORMATION a, b;
    const auto info = [](int descriptor, BY_HANDLE_FILE_INFORMATION& out) {
        const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
        return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK &&
               GetFileInformationByHandle(handle, &out) != 0;
    };
    return info(fd, a) && info(other, b) && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

sys_result<std::size_t> read_some(int fd, void* buffer, std::size_t size) {
    const int got = _read(fd, buffer, static_cast<unsigned>(size < INT_MAX ? size : INT_MAX));
    if (got < 0) return {0, errno};
    return {static_cast<std::size_t>(got), 0};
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

}  // namespace etape3::platform
