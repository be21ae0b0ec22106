#include "reporting.hpp"

#include <cstdio>

#include "platform.hpp"

namespace etape3 {

int report(std::string_view program, const failure& error) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(),
                 error.message.c_str());
    return error.status;
}

int finish_output(std::string_view program, output_buffer& out, const descriptor_sink& sink) {
    out.flush();
    if (!out.failed()) return exit_success;
    if (platform::is_broken_pipe(sink.error())) return exit_failure;
    return report(program,
                  {exit_failure, "standard output: " + platform::error_text(sink.error())});
}

int print(std::string_view program, std::string_view text) {
    descriptor_sink sink(platform::standard_output);
    output_buffer out(sink);
    out.write(text);
    return finish_output(program, out, sink);
}

}  // namespace etape3
