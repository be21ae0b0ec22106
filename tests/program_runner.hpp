// Runs a built program of the project in a directory of its own, with its
// standard streams redirected to files, the same way on POSIX systems and
// on Windows.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "record.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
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

// The bytes of an Etape4.bin holding these ciphertexts.
inline std::string records(const std::vector<std::int64_t>& ciphertexts) {
    std::string bytes(ciphertexts.size() * etape3::record_size, '\0');
    for (std::size_t i = 0; i < ciphertexts.size(); ++i) {
        etape3::write_record(reinterpret_cast<unsigned char*>(&bytes[i * etape3::record_size]),
                             ciphertexts[i]);
    }
    return bytes;
}

// The ciphertexts of the whole records in bytes.
inline std::vector<std::int64_t> ciphertexts(const std::string& bytes) {
    std::vector<std::int64_t> values;
    for (std::size_t at = 0; at + etape3::record_size <= bytes.size(); at += etape3::record_size) {
        values.push_back(etape3::record_value(reinterpret_cast<const unsigned char*>(&bytes[at])));
    }
    return values;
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

inline std::string shell_quoted(const fs::path& path) {
    return '"' + path.string() + '"';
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
    // its output to `out` unless redirected by the caller through args.
    run_result run(const std::string& program, const std::string& args,
                   const std::string& stdin_file = "", const std::string& out = "") const {
        const fs::path out_file = root_ / "stdout";
        const fs::path err_file = root_ / "stderr";
        std::string command = program_command(program) + " " + args;
        command += " < " + (stdin_file.empty() ? null_device() : quote(stdin_file));
        command += out.empty() ? " > " + quote(out_file) : " > " + out;
        command += " 2> " + quote(err_file);
        return {execute(command), read_file(out_file), read_file(err_file)};
    }

    int execute(std::string command) const {
        const fs::path previous = fs::current_path();
        fs::current_path(work());
#ifdef _WIN32
        command = "\"" + command + "\"";  // cmd /c strips one pair of quotes
#endif
        const int raw = std::system(command.c_str());
        fs::current_path(previous);
#ifdef _WIN32
        return raw;
#else
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
#endif
    }

    static std::string quote(const fs::path& path) {
        return shell_quoted(path);
    }

    static std::string null_device() {
#ifdef _WIN32
        return "NUL";
#else
        return "/dev/null";
#endif
    }

  private:
    fs::path root_;
};

}  // namespace testing_support
