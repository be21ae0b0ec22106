// What the POSIX whole files are made of, each part in a source of its own:
// names and the calls that are retried when a signal interrupts them
// (whole_file_posix_calls.cpp), the names that a signal takes away
// (whole_file_posix_signals.cpp), and the links followed to what a name
// points to (whole_file_posix_links.cpp).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <csignal>
#include <string>
#include <utility>

#include "whole_file.hpp"

namespace etape3::platform::whole_file_parts {

// "dir/k.conf" as "dir/" and "k.conf".
std::pair<std::string, std::string> split_path(const std::string& path);
// The folder of path, "." for a name alone.
std::string folder_of(const std::string& path);
// Ten letters or digits that nobody can guess, after ".tmp-".
std::string random_name();
// open(2), close(2) and fsync(2), made again when a signal interrupts them.
int open_retrying(const char* path, int flags, mode_t mode = 0);
int close_checked(int fd);
int fsync_retrying(int fd);
bool same_identity(const struct stat& a, const struct stat& b);
// Whether path, now, names the file open at fd.
bool names_file(const std::string& path, int fd);

// The signals that remove the pending names, and that are held meanwhile.
inline constexpr int cleaned_signals[] = {SIGINT, SIGTERM, SIGHUP};

// Removes the pending names on SIGINT, SIGTERM and SIGHUP, once installed.
void remove_on_signals();
// Holds name for the signals to remove: its slot, or -1 when none is free.
int take_slot(const std::string& name);
void free_slot(int& slot);

// What a name given points to, once every link is followed.
struct destination {
    enum class what { absent, regular, stream } kind = what::absent;
    std::string path;  // the file to make or replace
    mode_t mode = 0;   // of a regular file
    int fd = -1;       // of a stream, opened
    int error = 0;
};
// Follows the links of path one by one, as open(2) would, to what it names.
// A private file follows them only to one of the program's own pipes or
// sockets: any other name that exists, a dangling link too, is refused.
destination find_target(const std::string& path, file_kind kind);
// Whether the user may write the file at path, as the shell's ">" asks:
// 0, or the errno.
int writable(const std::string& path);

}  // namespace etape3::platform::whole_file_parts
