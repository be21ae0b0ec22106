// Files and descriptors on Windows, through the wide (UTF-16) API.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>

#include "files.hpp"
#include "unicode.hpp"
#include "windows_names.hpp"

namespace etape3::platform {

namespace {

using windows::errno_of;
using windows::is_folder;
using windows::wide;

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

}  // namespace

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

bool holds_data(int fd, int wait_ms) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) return false;
    switch (GetFileType(handle)) {
        case FILE_TYPE_DISK: {
            if (is_folder(fd)) return false;
            LARGE_INTEGER size{}, at{}, none{};
            return GetFileSizeEx(handle, &size) != 0 &&
                   SetFilePointerEx(handle, none, &at, FILE_CURRENT) != 0 &&
                   size.QuadPart > at.QuadPart;
        }
        case FILE_TYPE_PIPE:
            for (int waited = 0;; waited += 10) {
                DWORD available = 0;
                // A pipe whose writer has gone fails with ERROR_BROKEN_PIPE.
                if (PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) == 0)
                    return false;
                if (available > 0) return true;
                if (waited >= wait_ms) return false;
                Sleep(10);
            }
        default:
            return false;
    }
}

bool is_own_output(int) {
    // A pipe has no name to give on Windows.
    return false;
}

std::vector<std::string> names_in_current_folder() {
    return names_in_folder(".");
}

std::vector<std::string> names_in_folder(const std::string& path) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const auto folder = windows::wide(path + "/*");
    if (!folder) return names;
    const HANDLE search = FindFirstFileW(folder->c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring_view name = found.cFileName;
        if (auto utf8 = utf16_to_utf8(std::u16string(name.begin(), name.end())))
            names.push_back(std::move(*utf8));
    } while (FindNextFileW(search, &found) != 0);
    FindClose(search);
    return names;
}

bool is_dangling_link(const std::string&) {
    return false;
}

bool is_symbolic_link(const std::string& path) {
    const auto w = windows::wide(path);
    if (!w) return false;
    const DWORD attributes = GetFileAttributesW(w->c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool is_folder(const std::string& path) {
    const auto w = windows::wide(path);
    if (!w) return false;
    const DWORD attributes = GetFileAttributesW(w->c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool may_run_as_program(const std::string&) {
    return true;
}

bool is_regular_file(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK &&
           identity_of(fd).has_value();
}

int rewind_file(int fd) {
    return _lseeki64(fd, 0, SEEK_SET) == 0 ? 0 : errno;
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
