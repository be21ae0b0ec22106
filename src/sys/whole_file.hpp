// A file that a program writes whole or not at all: chiffre's records,
// cle's keys, the key that casse found, corrige's CSV file. What the name
// given points to decides how it is written:
//
// - a regular file, or a new name: written aside, with no name of its own
//   (Linux's O_TMPFILE) or under a short random hidden name in the same
//   folder, flushed to disk, and named only at the end. A symbolic link to
//   a regular file replaces the file it points to and stays a link, as the
//   shell's ">" writes through it.
// - a stream (a device, a FIFO, one of the program's own descriptors named
//   /dev/stdout, /dev/fd/N or /proc/self/fd/N, a link to any of them):
//   written as it is, in place, never renamed over.
//
// One file per system implements it, beside what both share in
// whole_file.cpp.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace etape3::platform {

enum class file_kind {
    // chiffre -o, corrige --csv: a regular file is replaced, keeping its
    // mode; the user must be allowed to write it.
    replacing,
    // cle -o, casse --factor -o: a new file that only its owner can read;
    // an existing name is never replaced (EEXIST), a device refused
    // (ENODEV). A pipe or socket of the program's own (/dev/stdout, a
    // shell's >(...)) is a stream.
    private_new,
    // cle --students: the same, but with the mode that the umask leaves,
    // since the file is meant to be handed out.
    shared_new,
};

class whole_file {
  public:
    struct started;

    // Starts writing the file at path: EISDIR for a folder, EACCES for a
    // file the user may not write, and for private files EEXIST and ENODEV.
    static started start(const std::string& path, file_kind kind);

    whole_file() = default;
    whole_file(whole_file&& other) noexcept;
    whole_file& operator=(whole_file&& other) noexcept;
    whole_file(const whole_file&) = delete;
    whole_file& operator=(const whole_file&) = delete;
    // Abandons the file unless it was finished: nothing of it is left.
    ~whole_file();

    int fd() const { return fd_; }
    // Where the name goes once every link is followed.
    const std::string& target() const { return target_; }
    // Written in place: a device, a FIFO, a descriptor of the program's.
    bool is_stream() const { return stream_; }

    // Flushes the file to disk and gives it its name: 0, or the errno of
    // the failure, after which nothing is left of it (a stream is closed).
    // SIGINT, SIGTERM and SIGHUP wait until it is done.
    int finish();

    // Once finished: the name of a temporary copy that could not be
    // removed, or nothing.
    const std::string& leftover() const { return leftover_; }

    // Finishes the files in order, with the same signals waiting until all
    // are done: after a failure, those finished before are removed and the
    // rest abandoned. The index of the file that failed, beside its errno.
    struct finished_all {
        std::size_t failed = 0;
        int error = 0;
    };
    static finished_all finish_in_order(std::span<whole_file> files);

    // SIGINT, SIGTERM and SIGHUP held for as long as it lives, where the
    // system has them, so that an interruption leaves every file it names
    // or none; a whole_folder holds them too.
    class signals_held {
      public:
        signals_held();
        ~signals_held();
        signals_held(const signals_held&) = delete;
        signals_held& operator=(const signals_held&) = delete;

      private:
        unsigned char before_[128];  // the mask before, as the system keeps it
    };

  private:
    // A start that failed with error: what was made of the file is
    // abandoned; in_folder when the folder itself may have refused.
    static started failed_start(started& made, int error, bool in_folder = false);

    void abandon() noexcept;
    // Removes the name that finish() gave, if it still names this file.
    void unmake() noexcept;

    int fd_ = -1;
    bool stream_ = false;
    bool private_ = false;
    bool finished_ = false;
    std::string target_;     // where the name goes
    std::string temporary_;  // its temporary name, when it has one
    std::string leftover_;
    long long identity_[2] = {0, 0};  // the file written, once named, for unmake()
    int slot_ = -1;                   // where a signal finds the temporary name
};

struct whole_file::started {
    whole_file file;
    int error = 0;
    // The folder, not the file, refused: it allows no new file in it, and a
    // file replaced whole needs one.
    bool in_folder = false;
    bool ok() const { return error == 0; }
};

}  // namespace etape3::platform
