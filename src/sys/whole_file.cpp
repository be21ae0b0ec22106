// What whole files do the same way on every system.
#include "whole_file.hpp"

#include <cerrno>
#include <utility>

namespace etape3::platform {

whole_file::whole_file(whole_file&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      stream_(other.stream_),
      private_(other.private_),
      finished_(other.finished_),
      target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})),
      leftover_(std::move(other.leftover_)),
      identity_{other.identity_[0], other.identity_[1]},
      slot_(std::exchange(other.slot_, -1)) {}

whole_file& whole_file::operator=(whole_file&& other) noexcept {
    if (this != &other) {
        abandon();
        fd_ = std::exchange(other.fd_, -1);
        stream_ = other.stream_;
        private_ = other.private_;
        finished_ = other.finished_;
        target_ = std::move(other.target_);
        temporary_ = std::exchange(other.temporary_, {});
        leftover_ = std::move(other.leftover_);
        identity_[0] = other.identity_[0];
        identity_[1] = other.identity_[1];
        slot_ = std::exchange(other.slot_, -1);
    }
    return *this;
}

whole_file::~whole_file() {
    abandon();
}

whole_file::started whole_file::failed_start(started& made, int error, bool in_folder) {
    made.file.abandon();
    made.error = error;
    made.in_folder = in_folder && (error == EACCES || error == EPERM);
    return std::move(made);
}

whole_file::finished_all whole_file::finish_in_order(std::span<whole_file> files) {
    const signals_held hold;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (const int error = files[i].finish(); error != 0) {
            for (std::size_t j = 0; j < i; ++j)
                files[j].unmake();
            return {i, error};
        }
    }
    return {files.size(), 0};
}

}  // namespace etape3::platform
