#include "reporting.hpp"

#include <cstdio>
#include <string>

#include "platform.hpp"

namespace etape3 {

int report(std::string_view program, const failure& error) {
    if (!error.message.empty()) {
        std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(),
                     error.message.c_str());
    }
    return error.status;
}

void warn(std::string_view program, std::string_view text) {
    std::fprintf(stderr, "%.*s: warning: %.*s\n", static_cast<int>(program.size()), program.data(),
                 static_cast<int>(text.size()), text.data());
}

result finish_output(output_buffer& out) {
    out.flush();
    if (!out.failed()) return done{};
    if (platform::is_broken_pipe(out.error())) return failure{exit_failure, ""};
    return failure{exit_failure, "standard output: " + platform::error_text(out.error())};
}

}  // namespace etape3
