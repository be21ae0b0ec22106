// The standard streams, and the terminal or Windows console that a person
// reads them on.
#pragma once

#include <string_view>

namespace etape3::platform {

// Makes the standard streams safe to use: binary on Windows; on a standard
// descriptor that is closed, the null device, opened read-only so that a
// write to it fails, and never a file that the program opens later; a file
// size limit reported as a write error (EFBIG) rather than a signal.
int prepare_standard_streams();

// Closes standard output at the end of a run: 0, or the errno of a failure
// that the system reports only then.
int close_standard_output();

// A terminal or a Windows console; not the null device nor any other
// character device.
bool is_terminal(int fd);

// Writes UTF-8 text: as UTF-16 to a Windows console, so that every letter
// shows whatever its code page; as bytes everywhere else.
int write_text(int fd, std::string_view text);

// Writes one line of a message to standard error, as write_text does.
void write_error_line(std::string_view line);

}  // namespace etape3::platform
