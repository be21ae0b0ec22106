// What both systems do the same way on top of their own calls.
#include "platform.hpp"

namespace etape3::platform {

int write_new_private_file(const std::string& path, std::string_view bytes) {
    auto started = start_file(path, new_file::private_never_replacing);
    if (!started.ok()) return started.error;
    file_in_writing& file = started.value;
    if (const int error = write_all(file.fd, bytes.data(), bytes.size()); error != 0) {
        abandon_file(file);
        return error;
    }
    return finish_file(file);
}

}  // namespace etape3::platform
