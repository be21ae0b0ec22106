// Whole folders on Windows: made under a short random hidden name beside
// their name, then named by MoveFileExW without replacing, which refuses a
// name already taken. A console's interruption while it is made leaves the
// hidden folder, which names nothing.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "files.hpp"
#include "whole_folder.hpp"
#include "windows_names.hpp"

namespace etape3::platform {

namespace {

using windows::errno_of;
using windows::owner_only;
using windows::wide;

std::string parent_of(const std::string& path) {
    const auto end = path.find_last_not_of("/\\");
    const auto separator = end == std::string::npos ? end : path.find_last_of("/\\:", end);
    if (separator == std::string::npos) return ".";
    return path.substr(0, separator + (path[separator] == ':' ? 1 : 0));
}

}  // namespace

whole_folder::started whole_folder::start(const std::string& path) {
    started made;
    const auto name = wide(path);
    if (!name) {
        made.error = EINVAL;
        return made;
    }
    if (GetFileAttributesW(name->c_str()) != INVALID_FILE_ATTRIBUTES) {
        made.error = EEXIST;
        return made;
    }
    const std::string parent = parent_of(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring hidden = windows::hidden_name();
        const std::string temporary = parent + "/" + std::string(hidden.begin(), hidden.end());
        const auto aside = wide(temporary);
        if (!aside) break;
        if (CreateDirectoryW(aside->c_str(), nullptr) != 0) {
            made.folder.path_ = path;
            made.folder.temporary_ = temporary;
            return made;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            made.error = errno_of(GetLastError());
            return made;
        }
    }
    made.error = EEXIST;
    return made;
}

int whole_folder::add_folder(const std::string& relative) {
    const auto name = wide(temporary_ + "/" + relative);
    if (!name) return EINVAL;
    // Noted before it is made, so that no failing allocation leaves it behind.
    made_.push_back(relative + "/");
    if (CreateDirectoryW(name->c_str(), nullptr) == 0) {
        made_.pop_back();
        return errno_of(GetLastError());
    }
    return 0;
}

int whole_folder::add_file(const std::string& relative, std::string_view bytes, bool private_file) {
    const auto name = wide(temporary_ + "/" + relative);
    if (!name) return EINVAL;
    owner_only security;
    made_.push_back(relative);
    const HANDLE handle =
        CreateFileW(name->c_str(), GENERIC_WRITE, 0, private_file ? security.attributes() : nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        made_.pop_back();
        return errno_of(GetLastError());
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return EMFILE;
    }
    int error = write_all(fd, bytes.data(), bytes.size());
    if (error == 0 && FlushFileBuffers(handle) == 0) error = errno_of(GetLastError());
    if (_close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && private_file) error = windows::private_under_wine(*name);
    return error;
}

int whole_folder::finish() {
    const auto from = wide(temporary_), to = wide(path_);
    int error = 0;
    if (!from || !to)
        error = EINVAL;
    else if (MoveFileExW(from->c_str(), to->c_str(), MOVEFILE_WRITE_THROUGH) == 0)
        error = errno_of(GetLastError());
    if (error == 0) finished_ = true;
    abandon();
    return error;
}

void whole_folder::abandon() noexcept {
    if (!finished_ && !temporary_.empty()) {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
            const auto name = wide(temporary_ + "/" + *it);
            if (!name) continue;
            if (it->ends_with('/'))
                RemoveDirectoryW(name->c_str());
            else
                DeleteFileW(name->c_str());
        }
        if (const auto name = wide(temporary_)) RemoveDirectoryW(name->c_str());
    }
    temporary_.clear();
    made_.clear();
    held_.reset();
}

}  // namespace etape3::platform
