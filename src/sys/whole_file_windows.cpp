// Whole files on Windows: written under a short random hidden name beside
// the target, flushed, then moved to its name (MoveFileExW), and removed
// when the console is interrupted. A private file is made with an access
// list of its own; under Wine, which gives a file its owner's group bits
// whatever the list says, its Unix mode is also set to 0600.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// windows.h first: these need its types.
#include <bcrypt.h>
#include <sddl.h>

#include <atomic>
#include <cerrno>
#include <cwchar>
#include <utility>
#include <vector>

#include "files.hpp"
#include "random.hpp"
#include "unicode.hpp"
#include "whole_file.hpp"
#include "windows_names.hpp"

namespace etape3::platform {

namespace {

using windows::errno_of;
using windows::owner_only;
using windows::private_under_wine;
using windows::wide;

bool is_directory(const std::wstring& name) {
    const DWORD attributes = GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// What stands at name, when something does: EISDIR, ENODEV or EEXIST.
int existing(const std::wstring& name) {
    const HANDLE handle =
        CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return is_directory(name) ? EISDIR : 0;
    const DWORD type = GetFileType(handle);
    CloseHandle(handle);
    if (type != FILE_TYPE_DISK) return ENODEV;  // NUL, CON, COM1, also as nul.txt
    return is_directory(name) ? EISDIR : EEXIST;
}

// Whether the user may write the file, as the shell's ">" asks: a
// read-only file, or one whose access list refuses writing, is not.
int writable(const std::wstring& name) {
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return EACCES;
    const HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return errno_of(GetLastError());
    CloseHandle(handle);
    return 0;
}

// The temporary names that an interrupted console must take away.
constexpr int slot_count = 2;
wchar_t pending[slot_count][32768];
std::atomic<bool> pending_set[slot_count];

BOOL WINAPI remove_pending(DWORD) {
    for (int i = 0; i < slot_count; ++i) {
        if (pending_set[i]) DeleteFileW(pending[i]);
    }
    return FALSE;  // and the program ends, as it would have
}

int take_slot(const std::wstring& name) {
    static const bool installed = SetConsoleCtrlHandler(remove_pending, TRUE) != 0;
    (void)installed;
    if (name.size() >= std::size(pending[0])) return -1;
    for (int i = 0; i < slot_count; ++i) {
        if (pending_set[i]) continue;
        wmemcpy(pending[i], name.c_str(), name.size() + 1);
        pending_set[i] = true;
        return i;
    }
    return -1;
}

void free_slot(int& slot) {
    if (slot >= 0) pending_set[slot] = false;
    slot = -1;
}

}  // namespace

whole_file::started whole_file::start(const std::string& path, file_kind kind) {
    started made;
    const auto failed = [&made](int error, bool in_folder = false) {
        return failed_start(made, error, in_folder);
    };
    if (path.empty()) return failed(ENOENT);
    if (path.back() == '/' || path.back() == '\\') return failed(EISDIR);
    const auto name = wide(path);
    if (!name) return failed(EINVAL);
    const bool replacing = kind == file_kind::replacing;
    whole_file& file = made.file;
    file.private_ = !replacing;
    file.target_ = path;
    const int there = existing(*name);
    if (there == EISDIR || (!replacing && there != 0)) return failed(there);
    if (there == ENODEV) {
        // NUL, CON, a pipe: written as they are.
        file.fd_ = _wopen(name->c_str(), _O_WRONLY | _O_BINARY);
        if (file.fd_ < 0) return failed(errno);
        file.stream_ = true;
        return made;
    }
    const bool replaces = there == EEXIST;
    if (replaces) {
        if (const int error = writable(*name); error != 0) return failed(error);
    }
    const auto separator = name->find_last_of(L"/\\:");
    const std::wstring folder =
        separator == std::wstring::npos ? L"" : name->substr(0, separator + 1);
    owner_only security;
    std::wstring temporary;
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD failure = ERROR_FILE_EXISTS;
    for (int attempt = 0;
         handle == INVALID_HANDLE_VALUE && failure == ERROR_FILE_EXISTS && attempt < 100;
         ++attempt) {
        temporary = folder + windows::hidden_name();
        handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0,
                             kind == file_kind::private_new ? security.attributes() : nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) failure = GetLastError();
    }
    if (handle == INVALID_HANDLE_VALUE) return failed(errno_of(failure), replaces);
    file.slot_ = take_slot(temporary);
    file.temporary_ =
        utf16_to_utf8(std::u16string(temporary.begin(), temporary.end())).value_or("");
    file.fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (file.fd_ < 0) {
        CloseHandle(handle);
        return failed(EMFILE);
    }
    if (kind == file_kind::private_new) {
        if (const int error = private_under_wine(temporary); error != 0) return failed(error);
    }
    return made;
}

// A console's interruption removes the temporary names itself.
whole_file::signals_held::signals_held() : before_{} {}
whole_file::signals_held::~signals_held() = default;

void whole_file::abandon() noexcept {
    if (fd_ >= 0) _close(fd_);
    fd_ = -1;
    if (const auto temporary = wide(temporary_); temporary && !temporary->empty())
        DeleteFileW(temporary->c_str());
    temporary_.clear();
    free_slot(slot_);
}

void whole_file::unmake() noexcept {
    if (!finished_ || stream_) return;
    if (const auto name = wide(target_)) DeleteFileW(name->c_str());
    finished_ = false;
}

int whole_file::finish() {
    if (fd_ < 0) return EBADF;
    if (stream_) {
        const int error = _close(fd_) == 0 ? 0 : errno;
        fd_ = -1;
        finished_ = error == 0;
        return error;
    }
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
    int error = FlushFileBuffers(handle) != 0 ? 0 : errno_of(GetLastError());
    if (_close(fd_) != 0 && error == 0) error = errno;
    fd_ = -1;
    const auto temporary = wide(temporary_);
    const auto name = wide(target_);
    if (!temporary || !name) error = EINVAL;
    // Without MOVEFILE_REPLACE_EXISTING, a file made meanwhile is never replaced.
    const DWORD how = MOVEFILE_WRITE_THROUGH | (private_ ? 0 : MOVEFILE_REPLACE_EXISTING);
    if (error == 0 && MoveFileExW(temporary->c_str(), name->c_str(), how) == 0)
        error = errno_of(GetLastError());
    if (error != 0) {
        abandon();
        return error;
    }
    temporary_.clear();
    free_slot(slot_);
    finished_ = true;
    return 0;
}

}  // namespace etape3::platform
