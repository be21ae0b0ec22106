// etape3: decrypts Etape4.bin, showing the square-and-multiply arithmetic of
// every character.
#include <string>

#include "decrypt.hpp"
#include "descriptors.hpp"
#include "messages.hpp"
#include "platform.hpp"
#include "programs.hpp"
#include "run.hpp"

namespace etape3 {
namespace {

// The ciphertext file, unless an argument names another one, or "-" for
// standard input.
const std::string default_input = "Etape4.bin";

struct input {
    std::string shown;  // as messages name it
    int fd;
};

outcome<input> open_input(const etape3_settings& settings) {
    const std::string name = settings.input.value_or(default_input);
    if (name == "-") return input{shown_input(name), platform::standard_input};
    const auto opened = platform::open_for_reading(name);
    if (!opened.ok()) return system_failure(shown_input(name), opened.error);
    return input{shown_input(name), opened.value};
}

result decrypt_file(const etape3_settings& settings) {
    const auto opened = open_input(settings);
    if (!opened.ok()) return opened.error();
    const input& from = opened.value();
    const auto close_input = [&from] {
        if (from.fd != platform::standard_input) platform::close_descriptor(from.fd);
    };
    // Decrypting into the input would read its own trace, without end.
    if (platform::same_file(from.fd, platform::standard_output)) {
        close_input();
        return failure{exit_failure, from.shown + ": input file is output file"};
    }

    descriptor_sink sink(platform::standard_output);
    output_buffer out(sink);
    descriptor_source source(from.fd);
    record_reader in(source);
    decrypt_records(
        in, settings.k, out,
        {.live = platform::is_terminal(platform::standard_output), .quiet = settings.quiet});
    close_input();

    // What was decrypted is written out before any read error is reported.
    if (auto written = finish_output(out); !written.ok()) return written;
    if (in.error() != 0) return system_failure(from.shown, in.error());
    if (in.trailing_bytes() > 0) {
        warn(etape3_program.name,
             fill("{0} ends with {1} byte(s) that do not fill an 8-byte record; they were ignored",
                  {from.shown, std::to_string(in.trailing_bytes())}));
    }
    return done{};
}

}  // namespace
}  // namespace etape3

int main(int argc, char** argv) {
    return etape3::run_program(etape3::etape3_program, argc, argv, etape3::etape3_settings_of,
                               etape3::decrypt_file);
}
