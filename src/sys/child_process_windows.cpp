// Running an untrusted program on Windows: no sandbox, but a job object
// that limits its memory and processes and kills every one of them at the
// end, a fixed environment, and a folder of its own.
#include <windows.h>

#include <io.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "child_process.hpp"
#include "windows_names.hpp"

namespace etape3::platform {

using windows::wide;

namespace {

// One word of a command line as the C runtime splits it again.
std::wstring quoted_word(const std::wstring& word) {
    if (!word.empty() && word.find_first_of(L" \t\"") == std::wstring::npos) return word;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

}  // namespace

namespace {

// The run's folder in the temporary one, with the run's files: its path, or
// empty with errno set.
std::string make_run_folder(const std::vector<child_file>& files) {
    std::error_code error;
    const auto base = std::filesystem::temp_directory_path(error);
    if (error) {
        errno = ENOENT;  // no temporary folder
        return {};
    }
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const auto folder =
            base / ("corrige-" + std::to_string(GetCurrentProcessId()) + "-" +
                    std::to_string(GetTickCount64()) + "-" + std::to_string(attempt));
        if (!std::filesystem::create_directory(folder, error)) continue;
        for (const child_file& file : files) {
            const auto name = wide(file.name);
            FILE* f = name ? _wfopen((folder / *name).c_str(), L"wxb") : nullptr;
            const bool written =
                f != nullptr &&
                std::fwrite(file.bytes.data(), 1, file.bytes.size(), f) == file.bytes.size();
            if ((f == nullptr || std::fclose(f) != 0 || !written)) {
                std::filesystem::remove_all(folder, error);
                errno = EIO;
                return {};
            }
        }
        const auto text = folder.u8string();
        return {reinterpret_cast<const char*>(text.data()), text.size()};
    }
    errno = EEXIST;
    return {};
}

void remove_run_folder(const std::string& folder) {
    std::error_code ignored;
    if (const auto w = wide(folder)) std::filesystem::remove_all(*w, ignored);
}

// The program's environment: what Windows needs to start a program, its
// language, and its folder as its home and temporary folder; nothing of
// the teacher's but PATH, by which its interpreter is found.
std::wstring environment_of(const child_request& request, const std::wstring& folder) {
    std::wstring block;
    const auto add = [&](const std::wstring& name, const std::wstring& value) {
        block += name + L"=" + value;
        block += L'\0';
    };
    for (const wchar_t* name : {L"PATH", L"SystemRoot", L"SystemDrive", L"windir"}) {
        wchar_t value[32768];
        const DWORD size = GetEnvironmentVariableW(name, value, 32768);
        if (size > 0 && size < 32768) add(name, value);
    }
    const auto language = wide(request.language.empty() ? "C.UTF-8" : request.language);
    add(L"LANG", language ? *language : L"C.UTF-8");
    for (const wchar_t* name : {L"HOME", L"TEMP", L"TMP", L"USERPROFILE"})
        add(name, folder);
    block += L'\0';
    return block;
}

child_outcome run_in(const child_request& request, const std::string& folder_path) {
    std::wstring line;
    for (const std::string& word : request.command) {
        const auto w = wide(word);
        if (!w) return {child_end::not_started, EILSEQ};
        if (!line.empty()) line += L' ';
        line += quoted_word(*w);
    }
    const auto folder = wide(folder_path);
    if (!folder) return {child_end::not_started, EILSEQ};
    std::wstring environment = environment_of(request, *folder);

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE none =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, OPEN_EXISTING, 0, nullptr);
    const auto output = reinterpret_cast<HANDLE>(_get_osfhandle(request.output_fd));
    SetHandleInformation(output, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = none;
    start.hStdOutput = output;
    HANDLE errors = none;
    if (request.error_fd >= 0) {
        errors = reinterpret_cast<HANDLE>(_get_osfhandle(request.error_fd));
        SetHandleInformation(errors, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    start.hStdError = errors;

    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_JOB_MEMORY |
        JOB_OBJECT_LIMIT_ACTIVE_PROCESS | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    limits.BasicLimitInformation.ActiveProcessLimit = 64;
    // The memory of all its processes together.
    limits.JobMemoryLimit = static_cast<SIZE_T>(request.limits.memory_bytes);
    if (job != nullptr)
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);

    PROCESS_INFORMATION process{};
    // A start can fail for a moment on a loaded machine (Wine's server has
    // been seen to), so a failure is tried twice more before it is told.
    BOOL started = FALSE;
    DWORD failure = 0;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        if (attempt > 0) Sleep(100);
        started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                 CREATE_SUSPENDED | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT,
                                 environment.data(), folder->c_str(), &start, &process);
        if (!started) failure = GetLastError();
    }
    CloseHandle(none);
    if (!started) {
        if (job != nullptr) CloseHandle(job);
        return {child_end::not_started, windows::errno_of(failure)};
    }
    if (job != nullptr) AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);

    child_end stopped = child_end::exited;
    const ULONGLONG deadline = GetTickCount64() + 1000ULL * request.limits.seconds;
    while (WaitForSingleObject(process.hProcess, 10) == WAIT_TIMEOUT) {
        LARGE_INTEGER size{};
        const bool too_much =
            GetFileSizeEx(output, &size) &&
            static_cast<std::uint64_t>(size.QuadPart) > request.limits.output_bytes;
        if (too_much || GetTickCount64() >= deadline) {
            stopped = too_much ? child_end::output_limit : child_end::time_limit;
            break;
        }
    }
    // Written past the limit between two looks, by a program that ended.
    LARGE_INTEGER written{};
    if (stopped == child_end::exited && GetFileSizeEx(output, &written) &&
        static_cast<std::uint64_t>(written.QuadPart) > request.limits.output_bytes)
        stopped = child_end::output_limit;
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION used{};
    if (job != nullptr) {
        QueryInformationJobObject(job, JobObjectExtendedLimitInformation, &used, sizeof used,
                                  nullptr);
        TerminateJobObject(job, 1);
        CloseHandle(job);  // kills what is left of it
    } else if (stopped != child_end::exited) {
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hProcess);
    if (stopped != child_end::exited) return {stopped, 0};
    if (code != 0 && used.PeakJobMemoryUsed >= request.limits.memory_bytes / 2)
        return {child_end::memory_limit, 0};
    // An exception's code, 0xC0000005 say, is a crash.
    if (code >= 0xC0000000u) return {child_end::signalled, static_cast<int>(code)};
    return {child_end::exited, static_cast<int>(code)};
}

}  // namespace

child_outcome run_child(const child_request& request) {
    const std::string folder = make_run_folder(request.files);
    if (folder.empty()) return {child_end::not_started, errno};
    // A program among the run's own files runs from the run's folder.
    child_request in_folder = request;
    if (!request.command.empty() &&
        std::any_of(request.files.begin(), request.files.end(), [&](const child_file& f) {
            return f.executable && f.name == request.command.front();
        }))
        in_folder.command.front() = folder + "\\" + request.command.front();
    const child_outcome got = run_in(in_folder, folder);
    remove_run_folder(folder);
    return got;
}

const sandbox_check& check_sandbox() {
    static const sandbox_check none{sandbox_state::none_on_this_system, {}};
    return none;
}

int anonymous_file() {
    wchar_t folder[MAX_PATH + 1], name[MAX_PATH + 1];
    if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"cor", 0, name) == 0) {
        errno = EACCES;
        return -1;
    }
    HANDLE file = CreateFileW(
        name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        errno = EACCES;
        return -1;
    }
    return _open_osfhandle(reinterpret_cast<intptr_t>(file), 0);
}

std::string absolute_path(const std::string& path) {
    const auto w = wide(path);
    if (!w) return path;
    std::error_code error;
    const auto made = std::filesystem::absolute(*w, error);
    if (error) return path;
    const auto text = made.u8string();
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

bool file_exists(const std::string& path) {
    const auto w = wide(path);
    return w && GetFileAttributesW(w->c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace etape3::platform
