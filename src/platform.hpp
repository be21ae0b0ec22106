// The few operating-system calls the programs make, the same on POSIX
// systems and on Windows, always binary: no line-end translation and no
// end-of-file byte anywhere.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace etape3::platform {

inline constexpr int standard_input = 0;
inline constexpr int standard_output = 1;

// Puts the standard streams in binary mode (a no-op outside Windows).
void use_binary_standard_streams();

// The program's arguments, the program's name first, in UTF-8 on Windows
// (read from the system's UTF-16 command line, whatever the code page) and
// as they are elsewhere.
std::vector<std::string> arguments(int argc, char** argv);

// Writes one line of a message to standard error: in UTF-16 to a Windows
// console, so that names in any script show; as bytes everywhere else.
void write_error_line(std::string_view line);

bool is_terminal(int fd);

// Paths are UTF-8 on Windows too, where they reach the system as UTF-16.

// A descriptor open for reading, or -1 with errno set. Opening a FIFO
// waits for its writer.
int open_for_reading(const std::string& path);

// The same, but never waits: a FIFO opens at once, writer or not.
int open_without_waiting(const std::string& path);

// A new file open for writing, readable and writable by its owner alone,
// or -1 with errno set (EEXIST when path exists: nothing is overwritten).
int create_private_file(const std::string& path);

// Removes a file that this program created.
void remove_file(const std::string& path);

void close_descriptor(int fd);

// Fills buffer from the operating system's source of random bytes; false
// when it cannot.
bool random_bytes(void* buffer, std::size_t size);

// Whether path is a symbolic link whose target does not exist.
bool is_dangling_link(const std::string& path);

// Whether both descriptors are the same regular file, so that writing to
// one changes what the other reads.
bool same_file(int fd, int other);

// Reads what is available, waiting for at least one byte, also on a
// non-blocking descriptor: the count, 0 at the end of the input, or -1 with
// errno set.
std::ptrdiff_t read_some(int fd, void* buffer, std::size_t size);

// Writes everything, waiting as needed on a non-blocking descriptor: 0, or
// the errno of the failure.
int write_all(int fd, const char* data, std::size_t size);

// The system's text for an errno value.
std::string error_text(int error);

// errno of a write to a pipe whose reader has gone.
bool is_broken_pipe(int error);

}  // namespace etape3::platform
