// A folder that a program makes whole or not at all: cle's class. It is
// made aside, under a short random hidden name in the folder it goes into,
// filled, flushed to disk, and given its name only at the end; that name
// must be new, and is never taken from a folder or file already there.
// SIGINT, SIGTERM and SIGHUP wait from its start until it is named or
// removed, so a class is made quickly, in memory, before it starts.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "whole_file.hpp"

namespace etape3::platform {

class whole_folder {
  public:
    struct started;

    // Starts the folder that will be named path: EEXIST when the name is
    // taken, the errno of the making of the hidden folder otherwise.
    static started start(const std::string& path);

    whole_folder() = default;
    whole_folder(whole_folder&& other) noexcept;
    whole_folder& operator=(whole_folder&& other) noexcept;
    whole_folder(const whole_folder&) = delete;
    whole_folder& operator=(const whole_folder&) = delete;
    // Removes all of it unless it was finished.
    ~whole_folder();

    // A folder inside, at a path relative to this one ("07"): 0 or errno.
    int add_folder(const std::string& relative);
    // A new file inside holding bytes, readable by its owner alone when
    // private, else with the mode the umask leaves: 0 or errno.
    int add_file(const std::string& relative, std::string_view bytes, bool private_file);

    // Flushes it to disk and gives it its name: 0, or the errno of the
    // failure, after which nothing is left of it.
    int finish();

  private:
    void abandon() noexcept;

    std::string path_;               // the name it gets
    std::string temporary_;          // its hidden name until then
    std::vector<std::string> made_;  // what it holds, folders before their files
    std::unique_ptr<whole_file::signals_held> held_;
    bool finished_ = false;
};

struct whole_folder::started {
    whole_folder folder;
    int error = 0;
    bool ok() const { return error == 0; }
};

}  // namespace etape3::platform
