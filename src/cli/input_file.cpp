#include "input_file.hpp"

#include "files.hpp"
#include "messages.hpp"

namespace etape3 {

bool standard_input_waits() {
    constexpr int writer_wait_ms = 50;
    return platform::holds_data(platform::standard_input, writer_wait_ms);
}

outcome<input_file> input_file::open(std::string_view name) {
    if (is_standard_stream(name)) return input_file(shown_input(name), platform::standard_input);
    const auto opened = platform::open_for_reading(std::string(name));
    if (!opened.ok()) return system_failure(shown_input(name), opened.error);
    return input_file(shown_input(name), opened.value);
}

outcome<input_file> input_file::open_regular(std::string_view name) {
    const auto opened = platform::open_without_waiting(std::string(name));
    if (!opened.ok()) return system_failure(shown_input(name), opened.error);
    input_file file(shown_input(name), opened.value);
    if (!platform::is_regular_file(opened.value)) {
        return failure{
            exit_failure,
            fill(tr("{0}: not a regular file (a folder, a device or a pipe)"), {file.shown()})};
    }
    return file;
}

input_file::input_file(input_file&& other) noexcept
    : shown_(std::move(other.shown_)), fd_(other.fd_) {
    other.fd_ = platform::standard_input;
}

input_file::~input_file() {
    if (fd_ != platform::standard_input) platform::close_descriptor(fd_);
}

outcome<std::string> input_file::read_whole(std::size_t size_max) const {
    std::string bytes;
    constexpr std::size_t block = std::size_t{1} << 16;
    for (;;) {
        const std::size_t size = bytes.size();
        bytes.resize(size + block);  // on the heap: the programs run with a small stack
        const auto got = platform::read_some(fd_, bytes.data() + size, block);
        if (!got.ok()) return system_failure(shown_, got.error);
        bytes.resize(size + got.value);
        if (got.value == 0) return bytes;
        if (bytes.size() > size_max) {
            return failure{exit_failure, fill(tr("{0}: larger than {1} bytes"),
                                              {shown_, std::to_string(size_max)})};
        }
    }
}

failure input_file::is_output() const {
    return failure{exit_failure, fill(tr("{0}: input file is output file"), {shown_})};
}

result input_file::check_not_output(int output) const {
    if (platform::same_file(fd_, output)) return is_output();
    return done{};
}

result input_file::check_not_output(const std::string& output_path) const {
    if (platform::is_file_at(fd_, output_path)) return is_output();
    return done{};
}

}  // namespace etape3
