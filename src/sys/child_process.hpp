// Running a program that is not trusted, a student's: in a folder of its
// own that holds the files it is given, with no standard input, its
// standard output into a file, a fixed environment, limits on its time,
// memory, output and processes, and, inside a sandbox (bubblewrap), out of
// reach of the network, of every file but the system's and its folder's,
// and of every process but its own. Nothing of it outlives its run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace etape3::platform {

struct child_limits {
    unsigned seconds = 5;                       // of wall-clock time, and of processor time
    std::uint64_t memory_bytes = 512ULL << 20;  // for the whole run, its files included
    std::uint64_t output_bytes = 64ULL << 20;   // written to standard output
};

// A file that the program finds in its folder when it starts.
struct child_file {
    std::string name;  // "Etape4.bin"
    std::string bytes;
    // A program, which the command names by `name` alone as its first word.
    bool executable = false;
};

struct child_request {
    std::vector<std::string> command;  // the program, then its arguments
    std::vector<child_file> files;
    int output_fd = -1;  // a file open for writing, its standard output
    int error_fd = -1;   // the same for its standard error, or -1 for none
    child_limits limits;
    bool isolated = true;  // inside the sandbox, which sandbox_state() must have found working
    std::string language;  // its LANG, "C.UTF-8" when empty
};

enum class child_end {
    exited,     // with `status`
    signalled,  // killed by the signal `status`: a crash
    time_limit,
    memory_limit,
    output_limit,
    not_started,  // `status` is the errno of the start
};

struct child_outcome {
    child_end end = child_end::not_started;
    int status = 0;
    std::uint64_t cpu_ms = 0;    // processor time the program used
    std::uint64_t peak_kib = 0;  // the most memory one of its processes held
};

child_outcome run_child(const child_request& request);

// Whether programs can run inside the sandbox here, and if not, why:
// found once, by running a program that does nothing in it.
enum class sandbox_state {
    works,
    no_bubblewrap,               // bwrap is not installed
    user_namespaces_restricted,  // AppArmor refuses them (Ubuntu 24.04)
    user_namespaces_disabled,    // kernel.unprivileged_userns_clone or user.max_user_namespaces
    bubblewrap_fails,            // for another reason, that `detail` gives
    no_guard,  // corrige-guard is not beside corrige; `detail` is where it was looked for
    none_on_this_system,  // Windows
};

struct sandbox_check {
    sandbox_state state = sandbox_state::works;
    std::string detail;
};

const sandbox_check& check_sandbox();

// A file with no name, open for reading and writing, for a run's output:
// its descriptor, or -1 with errno set.
int anonymous_file();

// A path made absolute from the current folder, since the program runs
// in another one; a path that is already absolute stays as it is.
std::string absolute_path(const std::string& path);

// Whether path names a file that exists.
bool file_exists(const std::string& path);

// corrige-guard, inside the sandbox: starts the program with its limits and
// the default handling of every signal, waits for it, and tells the run
// how it ended and what it used. POSIX systems only.
int guard_main(int argc, char** argv);

}  // namespace etape3::platform
