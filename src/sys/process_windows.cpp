// Arguments and environment on Windows, from the system's UTF-16.
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include "process.hpp"
#include "unicode.hpp"
#include "windows_names.hpp"

namespace etape3::platform {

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

std::optional<std::string> environment_variable(const char* name) {
    const auto wide_name = windows::wide(name);
    if (!wide_name) return std::nullopt;
    const wchar_t* value = _wgetenv(wide_name->c_str());
    if (value == nullptr || *value == L'\0') return std::nullopt;
    const std::wstring text(value);
    return utf16_to_utf8(std::u16string(text.begin(), text.end()));
}

}  // namespace etape3::platform
