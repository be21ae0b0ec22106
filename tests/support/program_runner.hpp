// Runs a built program of the project in a directory of its own, with its
// standard streams redirected to files, the same way on POSIX systems and
// on Windows.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "record_bytes.hpp"
#include "unicode.hpp"
#include "utf8_path.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#endif

namespace testing_support {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The 256 byte values, in order: a text that every key must give back.
inline std::string every_byte_value() {
    std::string text;
    for (int m = 0; m < 256; ++m)
        text += static_cast<char>(m);
    return text;
}

// The project's programs sit beside the test programs.
inline fs::path program_path(const std::string& name) {
#ifdef _WIN32
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path() / (name + ".exe");
#else
    return fs::canonical("/proc/self/exe").parent_path() / name;
#endif
}

// A path as one word of a command line, which is UTF-8 on every system.
inline std::string shell_quoted(const fs::path& path) {
    return '"' + utf8(path) + '"';
}

// The shell's command that starts a program of the project: through the
// build's emulator (qemu for another architecture) when it has one.
inline std::string program_command(const std::string& name) {
#ifdef ETAPE3_LAUNCHER
    return shell_quoted(ETAPE3_LAUNCHER) + " " + shell_quoted(program_path(name));
#else
    return shell_quoted(program_path(name));
#endif
}

// Sets environment variables for the programs that a test runs, and puts
// them back as they were when it ends.
class scoped_environment {
  public:
    scoped_environment(const std::string& name, const std::string& value)
        : scoped_environment(std::vector<std::pair<std::string, std::string>>{{name, value}}) {}
    explicit scoped_environment(const std::vector<std::pair<std::string, std::string>>& values) {
        for (const auto& [name, value] : values) {
            const char* before = std::getenv(name.c_str());
            saved_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
            set(name, value);
        }
    }
    ~scoped_environment() {
        for (const auto& [name, value] : saved_)
            set(name, value.value_or(""));
    }
    scoped_environment(const scoped_environment&) = delete;
    scoped_environment& operator=(const scoped_environment&) = delete;

  private:
    // An empty value is as good as unset to the programs.
    static void set(const std::string& name, const std::string& value) {
#ifdef _WIN32
        _putenv_s(name.c_str(), value.c_str());
#else
        if (value.empty()) {
            unsetenv(name.c_str());
        } else {
            setenv(name.c_str(), value.c_str(), 1);
        }
#endif
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Every test of the programs runs in English unless it asks otherwise,
// whatever the language of whoever runs them: one setting for the whole
// test program, made before any test starts.
inline const scoped_environment english_by_default(
    {{"LANGUAGE", ""}, {"LC_ALL", "C.UTF-8"}, {"LC_MESSAGES", ""}, {"LANG", ""}});

#ifdef ETAPE3_FAULT_LIBRARY
// The variables, ready to stand before a command, that preload the library
// of tests/faults/fault_injection.cpp with `settings` ("ETAPE3_FAULT=no-tmpfile",
// say): the failures of a hostile machine.
inline std::string with_faults(const std::string& settings) {
    return "LD_PRELOAD=" + shell_quoted(ETAPE3_FAULT_LIBRARY) + " " + settings +
           " ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 ";
}
#endif

// corrige's --run as the tests give it: inside the sandbox where bubblewrap
// works, as it must in CI (where tests/students/sandbox_test.py fails without it);
// elsewhere, on Windows too, with --no-sandbox, which runs programs anyway,
// for the tests of what corrige says of them.
inline const std::string corrige_run = [] {
#ifdef _WIN32
    return std::string("--no-sandbox --run");
#else
    const bool works = std::system("bwrap --ro-bind / / true >/dev/null 2>&1") == 0;
    return std::string(works ? "--run" : "--no-sandbox --run");
#endif
}();

struct run_result {
    int status;
    std::string out;
    std::string err;
};

// A fresh empty directory for one test, removed with it.
class scratch_directory {
  public:
    scratch_directory() {
        std::random_device entropy;
        root_ = fs::temp_directory_path() / ("etape3-test-" + std::to_string(entropy()));
        fs::create_directories(root_ / "work");
    }
    ~scratch_directory() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    scratch_directory(const scratch_directory&) = delete;
    scratch_directory& operator=(const scratch_directory&) = delete;

    // Where the program runs.
    fs::path work() const { return root_ / "work"; }
    fs::path root() const { return root_; }

    // Runs `program args` in work(), its input from stdin_file (or nothing),
    // its output to the file `out` (from work()), or else to a file of its
    // own that the result holds.
    run_result run(const std::string& program, const std::string& args,
                   const fs::path& stdin_file = {}, const fs::path& out = {}) const {
        return run_command(program_command(program) + " " + args, stdin_file, out);
    }

    // The same, killed after 10 s with the status 124, as timeout(1) says
    // it: for cases that could hang.
    run_result run_with_timeout(const std::string& program, const std::string& args,
                                unsigned seconds = 10) const {
#ifdef _WIN32
        return run_command(program_command(program) + " " + args, {}, {}, seconds * 1000);
#else
        return run_command(
            "timeout " + std::to_string(seconds) + " " + program_command(program) + " " + args, {},
            {});
#endif
    }

#ifndef _WIN32
    // Runs a shell command in work().
    int execute(const std::string& command) const {
        const fs::path previous = fs::current_path();
        fs::current_path(work());
        const int raw = std::system(command.c_str());
        fs::current_path(previous);
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
#endif

    static std::string quote(const fs::path& path) {
        return shell_quoted(path);
    }

  private:
    run_result run_command(const std::string& command_line, const fs::path& stdin_file,
                           const fs::path& out, [[maybe_unused]] unsigned wait_ms = 0) const {
        const fs::path out_file = out.empty() ? root_ / "stdout" : work() / out;
        const fs::path err_file = root_ / "stderr";
#ifdef _WIN32
        const int status = start(command_line, stdin_file, out_file, err_file, wait_ms);
#else
        const int status =
            execute(command_line + " < " + (stdin_file.empty() ? "/dev/null" : quote(stdin_file)) +
                    " > " + quote(out_file) + " 2> " + quote(err_file));
#endif
        return {status, out.empty() ? read_file(out_file) : "", read_file(err_file)};
    }

#ifdef _WIN32
    // Starts the command line directly, with no cmd.exe in between: nothing
    // parses it but the program, and its streams are handles opened here.
    int start(const std::string& command_line, const fs::path& stdin_file, const fs::path& out_file,
              const fs::path& err_file, unsigned wait_ms) const {
        DWORD failure = 0;  // the first Windows error on the way
        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        const auto open = [&](const fs::path& path, DWORD access, DWORD disposition) {
            const HANDLE handle =
                CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                            disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle == INVALID_HANDLE_VALUE && failure == 0) failure = GetLastError();
            return handle;
        };
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput =
            open(stdin_file.empty() ? fs::path(L"NUL") : stdin_file, GENERIC_READ, OPEN_EXISTING);
        startup.hStdOutput = open(out_file, GENERIC_WRITE, CREATE_ALWAYS);
        startup.hStdError = open(err_file, GENERIC_WRITE, CREATE_ALWAYS);
        const std::u16string units = etape3::utf8_to_utf16(command_line).value_or(u"");
        std::wstring line(units.begin(), units.end());
        const std::wstring directory = work().wstring();
        PROCESS_INFORMATION child{};
        // Wine now and then fails to start a process with an internal error
        // (1359) that has nothing to do with the program: start it again.
        for (int attempt = 0; failure == 0 && attempt < 3; ++attempt) {
            if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                               directory.c_str(), &startup, &child))
                break;
            if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == 2) failure = GetLastError();
        }
        DWORD status = 0;
        if (failure == 0) {
            if (WaitForSingleObject(child.hProcess, wait_ms == 0 ? INFINITE : wait_ms) ==
                WAIT_TIMEOUT) {
                TerminateProcess(child.hProcess, 124);
                WaitForSingleObject(child.hProcess, INFINITE);
            }
            GetExitCodeProcess(child.hProcess, &status);
            CloseHandle(child.hThread);
            CloseHandle(child.hProcess);
        }
        for (const HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
            if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        if (failure != 0) {
            write_file(err_file, "could not start " + command_line +
                                     " with its streams: Windows error " + std::to_string(failure) +
                                     "\n");
            return -1;
        }
        return static_cast<int>(status);
    }
#endif

    fs::path root_;
};

#ifndef _WIN32
// Runs program in dir.work() with non-blocking pipes as its standard input
// (fed `input` a little at a time) and standard output (drained slowly),
// as some parent processes hand them out.
inline run_result run_with_non_blocking_pipes(const scratch_directory& dir,
                                              const std::string& program,
                                              std::vector<std::string> args,
                                              const std::string& input) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return {-1, "", "pipe failed"};
    fcntl(in[0], F_SETFL, O_NONBLOCK);
    fcntl(out[1], F_SETFL, O_NONBLOCK);
    const fs::path err_file = dir.root() / "stderr";
#ifdef ETAPE3_LAUNCHER
    args.insert(args.begin(), {ETAPE3_LAUNCHER, program_path(program).string()});
#else
    args.insert(args.begin(), program_path(program).string());
#endif
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (chdir(dir.work().c_str()) != 0 || dup2(in[0], 0) < 0 || dup2(out[1], 1) < 0 ||
            dup2(err, 2) < 0)
            _exit(127);
        for (const int fd : {in[0], in[1], out[0], out[1], err})
            close(fd);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    std::string got;
    std::size_t fed = 0;
    int feeder = in[1];
    if (input.empty()) close(feeder), feeder = -1;
    for (;;) {
        pollfd ready[2] = {{out[0], POLLIN, 0}, {feeder, POLLOUT, 0}};
        if (poll(ready, feeder < 0 ? 1 : 2, 10000) <= 0) break;
        if (ready[0].revents != 0) {
            char buffer[4096];
            const ssize_t size = read(out[0], buffer, sizeof buffer);
            if (size <= 0) break;
            got.append(buffer, static_cast<std::size_t>(size));
            std::this_thread::sleep_for(std::chrono::microseconds(200));  // a slow reader
        }
        if (feeder >= 0 && ready[1].revents != 0) {
            const std::size_t size = std::min<std::size_t>(100, input.size() - fed);
            const ssize_t done = write(feeder, input.data() + fed, size);
            if (done > 0) fed += static_cast<std::size_t>(done);
            if (done < 0 || fed == input.size()) close(feeder), feeder = -1;
            std::this_thread::sleep_for(std::chrono::microseconds(500));  // a slow writer
        }
    }
    close(out[0]);
    if (feeder >= 0) close(feeder);
    int raw = 0;
    waitpid(child, &raw, 0);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), got, read_file(err_file)};
}
#endif

}  // namespace testing_support
