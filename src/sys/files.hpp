// Files and descriptors, the same on POSIX systems and on Windows, always
// binary: no line-end translation and no end-of-file byte anywhere.
//
// Every call that can fail returns the errno of its failure (0 when it
// succeeded), alone or beside its value in a sys_result: nothing is left in
// errno for the caller to read after some other call. Paths are UTF-8 on
// Windows too, where they reach the system as UTF-16.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace etape3::platform {

inline constexpr int standard_input = 0;
inline constexpr int standard_output = 1;
inline constexpr int standard_error = 2;

template <class T>
struct sys_result {
    T value{};
    int error = 0;  // 0, or the errno of the failure
    bool ok() const { return error == 0; }
};

// A descriptor open for reading. Opening a FIFO waits for its writer; a
// directory fails with EISDIR.
sys_result<int> open_for_reading(const std::string& path);

// The same, but never waits: a FIFO opens at once, writer or not.
sys_result<int> open_without_waiting(const std::string& path);

void close_descriptor(int fd);

// Reads what is available, waiting for at least one byte, also on a
// non-blocking descriptor: the count, 0 at the end of the input.
sys_result<std::size_t> read_some(int fd, void* buffer, std::size_t size);

// Writes everything, waiting as needed on a non-blocking descriptor.
int write_all(int fd, const char* data, std::size_t size);

// Whether fd is the regular file that path names.
bool is_file_at(int fd, const std::string& path);

// Whether both descriptors are the same regular file, so that writing to
// one changes what the other reads.
bool same_file(int fd, int other);

// Whether a pipe, FIFO, socket or regular file holds data still to read:
// a pipe is given up to `wait_ms` for its writer to write, but one whose
// writer has closed it empty holds none at once.
bool holds_data(int fd, int wait_ms);

// Whether fd is the very pipe or socket of standard output or standard
// error: reading it would wait for what the program itself writes.
bool is_own_output(int fd);

// The names in the folder at path, "." and ".." too, in no order; none when
// it cannot be read.
std::vector<std::string> names_in_folder(const std::string& path);

// Whether path names a folder, through links.
bool is_folder(const std::string& path);

// The names in the current folder, as names_in_folder(".") gives them.
std::vector<std::string> names_in_current_folder();

// Whether path is a symbolic link whose target does not exist.
bool is_dangling_link(const std::string& path);

// Whether path is a symbolic link (on Windows, a reparse point), whatever
// its target.
bool is_symbolic_link(const std::string& path);

// Whether the file at path is one that the system may run as a program: on
// POSIX systems, one with an execute permission; on Windows, any file,
// whose name tells how it runs.
bool may_run_as_program(const std::string& path);

// Whether fd is a regular file: not a folder, a device, a FIFO or a socket.
bool is_regular_file(int fd);

// Goes back to the start of a file: 0, or errno.
int rewind_file(int fd);

}  // namespace etape3::platform
