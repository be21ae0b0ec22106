// etape3: decrypts Etape4.bin, showing the square-and-multiply arithmetic of
// every character.
#include <string>

#include <optional>

#include "decrypt.hpp"
#include "descriptors.hpp"
#include "explain.hpp"
#include "explanation.hpp"
#include "messages.hpp"
#include "platform.hpp"
#include "programs.hpp"
#include "run.hpp"
#include "text.hpp"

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

// What the records said of the key: a wrong key, or records that it did
// not encrypt.
void warn_of(const record_findings& found, const key& k) {
    const std::string records = std::to_string(found.records);
    if (found.not_bytes > 0) {
        warn(
            etape3_program.name,
            fill(tr("results that are not bytes (from 0 to 255): {0} of {1}, the first in record "
                    "{2}; is d the private exponent of this n?"),
                 {std::to_string(found.not_bytes), records, std::to_string(found.first_not_byte)}));
    }
    if (found.not_ciphertexts > 0) {
        warn(etape3_program.name,
             fill(tr("records that are not ciphertexts of this key (below 0, or not below n = "
                     "{0}): {1} of {2}, the first is record {3}, c = {4}; they were decrypted as "
                     "they are, without reduction"),
                  {std::to_string(k.n().value()), std::to_string(found.not_ciphertexts), records,
                   std::to_string(found.first_not_ciphertext),
                   std::to_string(found.first_not_ciphertext_value)}));
    }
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
        return failure{exit_failure, fill(tr("{0}: input file is output file"), {from.shown})};
    }

    // The explanation is text for a person; the trace carries raw bytes.
    descriptor_sink sink(platform::standard_output, settings.explain
                                                        ? descriptor_sink::content::text
                                                        : descriptor_sink::content::bytes);
    output_buffer out(sink);
    descriptor_source source(from.fd);
    record_reader in(source);
    std::optional<explainer> explaining;
    if (settings.explain) {
        explaining.emplace(explanation_words(), settings.k.n().value(), settings.k.d(),
                           platform::text_is_utf8());
    }
    const record_findings found =
        decrypt_records(in, settings.k, out,
                        {.live = platform::is_terminal(platform::standard_output),
                         .quiet = settings.quiet,
                         .explain = explaining ? &*explaining : nullptr});
    close_input();

    // What was decrypted is written out before any read error is reported.
    if (auto written = finish_output(out); !written.ok()) return written;
    if (in.error() != 0) return system_failure(from.shown, in.error());
    warn_of(found, settings.k);
    if (in.trailing_bytes() > 0) {
        warn(etape3_program.name, fill(tr("{0} ends with {1} byte(s) that do not fill an 8-byte "
                                          "record; they were ignored"),
                                       {from.shown, std::to_string(in.trailing_bytes())}));
    }
    if (!settings.input && !settings.settings_from_standard_input &&
        platform::is_pipe_or_file(platform::standard_input)) {
        warn(etape3_program.name,
             fill(tr("standard input was not read, since etape3 decrypts {0} when no file is "
                     "named; give - to decrypt standard input"),
                  {default_input}));
    }
    return done{};
}

}  // namespace
}  // namespace etape3

int main(int argc, char** argv) {
    return etape3::run_program(etape3::etape3_program, argc, argv, etape3::etape3_settings_of,
                               etape3::decrypt_file);
}
