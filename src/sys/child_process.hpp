// Running a program that is not trusted, a student's: in a folder of its
// own, with no standard input, its standard output into a file, limits on
// its time, memory, output and processes, and, where the system has
// bubblewrap, isolated from the network and from every file but the
// system's and its folder's. Its processes are killed when it ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace etape3::platform {

struct child_limits {
    unsigned seconds = 5;                       // of wall-clock time
    std::uint64_t memory_bytes = 512ULL << 20;  // of address space
    std::uint64_t output_bytes = 64ULL << 20;   // written to standard output
};

struct child_request {
    std::vector<std::string> command;  // the program, then its arguments
    std::string folder;                // where it runs, and the one it may write
    int output_fd = -1;                // a file open for writing, its standard output
    child_limits limits;
    bool isolated = false;  // inside bubblewrap
};

enum class child_end {
    exited,     // with `status`
    signalled,  // killed by the signal `status`
    time_limit,
    memory_limit,
    output_limit,
    not_started,  // `status` is the errno of the start
};

struct child_outcome {
    child_end end = child_end::not_started;
    int status = 0;
};

child_outcome run_child(const child_request& request);

// Whether bubblewrap is there and isolates a program on this system: tried
// once, with a program that does nothing.
bool isolation_works();

// A new folder that only this user can enter, for one run: its path, or
// empty with errno set.
std::string make_run_folder();

// A file with no name, open for reading and writing, for a run's output;
// -1 with errno set when none can be made.
int anonymous_file();

// Removes a run's folder and everything the program left in it.
void remove_run_folder(const std::string& folder);

// A path made absolute from the current folder, since the program runs
// in another one; a path that is already absolute stays as it is.
std::string absolute_path(const std::string& path);

// Whether path names a file that exists.
bool file_exists(const std::string& path);

}  // namespace etape3::platform
