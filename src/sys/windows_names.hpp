// What the Windows sources of this folder share: paths as the wide API
// takes them, Windows errors as errno values, and what Wine changes;
// defined in windows_names.cpp.
#pragma once

#include <windows.h>

#include <sddl.h>

#include <optional>
#include <string>
#include <vector>

namespace etape3::platform::windows {

// A UTF-8 path as the wide API takes it; a path that is not UTF-8 names no
// file.
std::optional<std::wstring> wide(const std::string& path);

// The errno closest to a Windows error, for messages.
int errno_of(DWORD error);

// A descriptor that stands for a folder: what Wine gives a program for a
// standard stream that its Unix parent closed (the current directory).
bool is_folder(int fd);

// Whether the program runs under Wine, on another system's kernel.
bool under_wine();

// A function that a module exports by that name, or nullptr: Wine's own,
// beside the Windows API.
template <class Function>
Function exported(const wchar_t* module, const char* name) {
    const FARPROC found = GetProcAddress(GetModuleHandleW(module), name);
    // Through void (*)(), which any function pointer type casts from and to.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

// A security descriptor that grants the current user alone every access,
// with nothing inherited from the folder.
class owner_only {
  public:
    owner_only() {
        HANDLE token = nullptr;
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == 0) return;
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<unsigned char> user(size);
        LPWSTR sid = nullptr;
        if (size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size) != 0 &&
            ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid) !=
                0) {
            const std::wstring sddl = L"D:P(A;;FA;;;" + std::wstring(sid) + L")";
            ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                 &descriptor_, nullptr);
            LocalFree(sid);
        }
        CloseHandle(token);
    }
    ~owner_only() { LocalFree(descriptor_); }
    owner_only(const owner_only&) = delete;
    owner_only& operator=(const owner_only&) = delete;

    SECURITY_ATTRIBUTES* attributes() {
        if (descriptor_ == nullptr) return nullptr;
        attributes_ = {sizeof attributes_, descriptor_, FALSE};
        return &attributes_;
    }

  private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_{};
};

// ".tmp-" and ten letters or digits that nobody can guess: the hidden name
// of a file or folder being made.
std::wstring hidden_name();

// Under Wine a private file is a Unix file, whose mode Wine makes from its
// access list with the owner's bits given to the group too: this takes
// them back. 0 elsewhere, or the errno.
int private_under_wine(const std::wstring& name);

}  // namespace etape3::platform::windows
