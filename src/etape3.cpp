// etape3: decrypts Etape4.bin, showing the square-and-multiply arithmetic of
// every character.
#include <cerrno>
#include <string>

#include "decrypt.hpp"
#include "input.hpp"
#include "message_text.hpp"
#include "output.hpp"
#include "platform.hpp"
#include "programs.hpp"
#include "reporting.hpp"
#include "startup.hpp"

namespace etape3 {
namespace {

const std::string input_file = "Etape4.bin";

failure input_failure(const std::string& problem) {
    return {exit_failure, shown_name(input_file) + ": " + problem};
}

result decrypt_file(const values& settings) {
    const key k{*settings.integer("n"), *settings.integer("d")};
    const int fd = platform::open_for_reading(input_file);
    if (fd < 0) return input_failure(platform::error_text(errno));
    // Decrypting into the input would read its own trace, without end.
    if (platform::same_file(fd, platform::standard_output)) {
        platform::close_descriptor(fd);
        return input_failure("input file is output file");
    }

    descriptor_sink sink(platform::standard_output);
    output_buffer out(sink);
    record_reader in(fd);
    decrypt_records(in, k, out, platform::is_terminal(platform::standard_output));
    platform::close_descriptor(fd);

    // What was decrypted is written out before any read error is reported.
    if (auto written = finish_output(out); !written.ok()) return written;
    if (in.error() != 0) return input_failure(platform::error_text(in.error()));
    if (in.trailing_bytes() > 0) {
        warn(etape3_program.name, shown_name(input_file) + " ends with " +
                                      std::to_string(in.trailing_bytes()) +
                                      " byte(s) that do not fill an 8-byte record; they were "
                                      "ignored");
    }
    return done{};
}

}  // namespace
}  // namespace etape3

int main(int argc, char** argv) {
    return etape3::run_program(etape3::etape3_program, argc, argv, etape3::decrypt_file);
}
