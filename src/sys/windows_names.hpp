// What the Windows sources of this folder share: paths as the wide API
// takes them, Windows errors as errno values, and what Wine changes;
// defined in windows_names.cpp.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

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

}  // namespace etape3::platform::windows
