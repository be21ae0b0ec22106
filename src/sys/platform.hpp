// The few operating-system calls the programs make, the same on POSIX
// systems and on Windows, always binary: no line-end translation and no
// end-of-file byte anywhere. One file per system implements them.
//
// Every call that can fail returns the errno of its failure (0 when it
// succeeded), alone or beside its value in a sys_result: nothing is left in
// errno for the caller to read after some other call.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace etape3::platform {

inline constexpr int standard_input = 0;
inline constexpr int standard_output = 1;

template <class T>
struct sys_result {
    T value{};
    int error = 0;  // 0, or the errno of the failure
    bool ok() const { return error == 0; }
};

// Makes the standard streams safe to use: binary on Windows; on a standard
// descriptor that is closed, the null device, opened read-only so that a
// write to it fails, and never a file that the program opens later; a file
// size limit reported as a write error (EFBIG) rather than a signal.
int prepare_standard_streams();

// The program's arguments, the program's name first, in UTF-8 on Windows
// (read from the system's UTF-16 command line, whatever the code page) and
// as they are elsewhere.
std::vector<std::string> arguments(int argc, char** argv);

// Writes one line of a message to standard error: in UTF-16 to a Windows
// console, so that names in any script show; as bytes everywhere else.
void write_error_line(std::string_view line);

// A terminal or a Windows console; not the null device nor any other
// character device.
bool is_terminal(int fd);

// The value of an environment variable that is set and not empty, in UTF-8
// on Windows too.
std::optional<std::string> environment_variable(const char* name);

// Whether the text the programs write for people may be UTF-8: on
// Windows always, since a console gets it as UTF-16 (write_text); elsewhere
// when the locale's character set (LC_ALL, then LC_CTYPE, then LANG) is.
bool text_is_utf8();

// A pipe, a FIFO, a socket or a regular file: a stream that holds data,
// unlike a terminal or the null device.
bool is_pipe_or_file(int fd);

// Paths are UTF-8 on Windows too, where they reach the system as UTF-16.

// A descriptor open for reading. Opening a FIFO waits for its writer; a
// directory fails with EISDIR.
sys_result<int> open_for_reading(const std::string& path);

// The same, but never waits: a FIFO opens at once, writer or not.
sys_result<int> open_without_waiting(const std::string& path);

// Whether fd is the regular file that path names.
bool is_file_at(int fd, const std::string& path);

void close_descriptor(int fd);

// Closes standard output at the end of a run: 0, or the errno of a failure
// that the system reports only then.
int close_standard_output();

// Whether fd is the very pipe or socket of standard output or standard
// error: reading it would wait for what the program itself writes.
bool is_own_output(int fd);

// Fills buffer from the operating system's source of random bytes.
int random_bytes(void* buffer, std::size_t size);

// Whether path is a symbolic link whose target does not exist.
bool is_dangling_link(const std::string& path);

// Whether both descriptors are the same regular file, so that writing to
// one changes what the other reads.
bool same_file(int fd, int other);

// Reads what is available, waiting for at least one byte, also on a
// non-blocking descriptor: the count, 0 at the end of the input.
sys_result<std::size_t> read_some(int fd, void* buffer, std::size_t size);

// Writes everything, waiting as needed on a non-blocking descriptor.
int write_all(int fd, const char* data, std::size_t size);

// Makes a pipe or FIFO hold 1 MiB rather than 64 KiB, where the system
// allows it (Linux's F_SETPIPE_SZ): the writer and the reader then take
// turns a sixteenth as often. Nothing for another kind of file, or elsewhere.
void enlarge_pipe(int fd);

// Writes UTF-8 text: as UTF-16 to a Windows console, so that every letter
// shows whatever its code page; as bytes everywhere else.
int write_text(int fd, std::string_view text);

// The system's text for an errno value, in the user's language when a
// catalogue or the C library has it.
std::string error_text(int error);

// errno of a write to a pipe whose reader has gone.
bool is_broken_pipe(int error);

// errno of a failure of the machine rather than of what the user named:
// no descriptor or memory to spare, a device that fails.
bool is_resource_failure(int error);

}  // namespace etape3::platform
