// What the Windows sources of this folder share.
#include "windows_names.hpp"

#include <io.h>

#include <cerrno>

#include "random.hpp"
#include "unicode.hpp"

namespace etape3::platform::windows {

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

int private_under_wine(const std::wstring& name) {
    if (!windows::under_wine()) return 0;
    using unix_name_of = char*(CDECL*)(LPCWSTR);
    using spawn = LONG(CDECL*)(char* const*, int);
    const auto to_unix =
        windows::exported<unix_name_of>(L"kernel32.dll", "wine_get_unix_file_name");
    const auto run = windows::exported<spawn>(L"ntdll.dll", "__wine_unix_spawnvp");
    if (to_unix == nullptr || run == nullptr) return ENOSYS;
    char* const path = to_unix(name.c_str());
    if (path == nullptr) return ENOENT;
    char chmod[] = "/bin/chmod", mode[] = "0600", end[] = "--";
    char* const argv[] = {chmod, mode, end, path, nullptr};
    const LONG status = run(argv, 1);
    HeapFree(GetProcessHeap(), 0, path);
    return status == 0 ? 0 : EACCES;
}

std::wstring hidden_name() {
    constexpr wchar_t letters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[10] = {};
    if (random_bytes(bytes, sizeof bytes) != 0) {
        unsigned long long x =
            GetTickCount64() ^ (static_cast<unsigned long long>(GetCurrentProcessId()) << 32);
        for (unsigned char& b : bytes) {
            x = x * 6364136223846793005ULL + 1442695040888963407ULL;
            b = static_cast<unsigned char>(x >> 56);
        }
    }
    std::wstring name = L".tmp-";
    for (const unsigned char b : bytes)
        name += letters[b % (std::size(letters) - 1)];
    return name;
}

}  // namespace etape3::platform::windows
