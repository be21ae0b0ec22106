#include "reporting.hpp"

#include <string>

#include "platform.hpp"

namespace etape3 {

failure system_failure(std::string_view shown, int error, int status) {
    return {status, std::string(shown) + ": " + platform::error_text(error)};
}

int report(std::string_view program, const failure& error) {
    if (!error.message.empty())
        platform::write_error_line(std::string(program) + ": " + error.message);
    return error.status;
}

void warn(std::string_view program, std::string_view text) {
    platform::write_error_line(std::string(program) + ": warning: " + std::string(text));
}

result finish_output(output_buffer& out) {
    out.flush();
    if (!out.failed()) return done{};
    if (platform::is_broken_pipe(out.error())) return failure{exit_failure, ""};
    return system_failure("standard output", out.error());
}

}  // namespace etape3
