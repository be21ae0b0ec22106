#include "written_file.hpp"

#include "descriptors.hpp"
#include "messages.hpp"
#include "output.hpp"

namespace etape3 {

failure start_failure(std::string_view path, platform::file_kind kind,
                      const platform::whole_file::started& started) {
    if (started.in_folder)
        return folder_refuses_new_files(path, started.file.target(), started.error);
    return file_failure(path, kind, started.error);
}

result write_whole_file(const std::string& path, platform::file_kind kind, std::string_view bytes) {
    auto started = platform::whole_file::start(path, kind);
    if (!started.ok()) return start_failure(path, kind, started);
    descriptor_sink sink(started.file.fd());
    output_buffer out(sink);
    out.write(bytes);
    out.flush();
    if (out.failed()) return system_failure(shown_name(path), out.error());
    if (const int error = started.file.finish(); error != 0) return file_failure(path, kind, error);
    return done{};
}

}  // namespace etape3
