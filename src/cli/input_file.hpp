// The file that a program reads, as every program names and opens it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "result.hpp"
#include "standard_streams.hpp"

namespace etape3 {

// Whether standard input holds data, which a program that read a file
// instead leaves unread: a writer still about to write is given a moment,
// and an empty pipe, such as a test harness or an editor gives, draws
// nothing.
bool standard_input_waits();

// A named file open for reading, or standard input for "-"; closed, unless
// it is standard input, when it goes.
class input_file {
  public:
    // Opening a FIFO waits for its writer, as any reader does.
    static outcome<input_file> open(std::string_view name);
    // A regular file alone, never a FIFO, a device or a folder: what a
    // student handed in, which may be anything; opening it never waits.
    static outcome<input_file> open_regular(std::string_view name);

    input_file(input_file&& other) noexcept;
    input_file& operator=(input_file&&) = delete;
    ~input_file();

    int fd() const { return fd_; }
    const std::string& shown() const { return shown_; }  // as messages name it

    // Everything it holds, read to its end: the bytes, or why they could
    // not all be read, a file larger than size_max included.
    outcome<std::string> read_whole(std::size_t size_max) const;

    // Fails when the output, a descriptor or a path, is this very file:
    // the program would read what it writes, without end.
    result check_not_output(int output) const;
    result check_not_output(const std::string& output_path) const;

  private:
    input_file(std::string shown, int fd) : shown_(std::move(shown)), fd_(fd) {}
    failure is_output() const;

    std::string shown_;
    int fd_;
};

}  // namespace etape3
