// What the whole folders of every system share: moving one, and its end.
#include "whole_folder.hpp"

#include <utility>

namespace etape3::platform {

whole_folder::whole_folder(whole_folder&& other) noexcept
    : path_(std::move(other.path_)),
      temporary_(std::move(other.temporary_)),
      made_(std::move(other.made_)),
      held_(std::move(other.held_)),
      finished_(other.finished_) {
    other.temporary_.clear();
    other.made_.clear();
}

whole_folder& whole_folder::operator=(whole_folder&& other) noexcept {
    if (this != &other) {
        abandon();
        path_ = std::move(other.path_);
        temporary_ = std::move(other.temporary_);
        made_ = std::move(other.made_);
        held_ = std::move(other.held_);
        finished_ = other.finished_;
        other.temporary_.clear();
        other.made_.clear();
    }
    return *this;
}

whole_folder::~whole_folder() {
    abandon();
}

}  // namespace etape3::platform
