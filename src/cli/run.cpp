#include "run.hpp"

#include <new>
#include <span>
#include <string>
#include <vector>

#include "catalogue.hpp"
#include "command_line.hpp"
#include "configuration.hpp"
#include "console.hpp"
#include "descriptors.hpp"
#include "errors.hpp"
#include "files.hpp"
#include "locale.hpp"
#include "messages.hpp"
#include "process.hpp"
#include "settings_file.hpp"
#include "user_language.hpp"

namespace etape3 {

namespace {

// Writes the failure's message, unless it has none, and gives its status.
int report(std::string_view program, const failure& error) {
    if (!error.message.empty())
        platform::write_error_line(fill(tr("{0}: {1}"), {program, error.message}));
    return error.status;
}

result start(const program_spec& program, program_family family, std::span<const std::string> args,
             const std::function<result(const values&)>& work) {
    const auto options = parse_command_line(program, args, family);
    if (!options.ok()) return options.error();
    switch (options.value().what) {
        case command_line::request::help:
            return write_standard_output(program.usage());
        case command_line::request::version:
            return write_standard_output(std::string(program.name) + " " ETAPE3_VERSION "\n");
        case command_line::request::run:
            break;
    }
    const auto configured = configure(program, options.value());
    if (!configured.ok()) return configured.error();
    return work(configured.value());
}

// Writes "<program>: <text>" as the pattern of messages has it, in the
// user's language, with no memory to spare: piece by piece, straight to
// standard error.
void write_without_memory(std::string_view program, std::string_view text) {
    const auto put = [](std::string_view piece) {
        platform::write_all(platform::standard_error, piece.data(), piece.size());
    };
    std::string_view pattern = tr("{0}: {1}");
    for (auto brace = pattern.find('{'); brace != std::string_view::npos;
         brace = pattern.find('{')) {
        put(pattern.substr(0, brace));
        const std::string_view placeholder = pattern.substr(brace, 3);
        const bool known = placeholder == "{0}" || placeholder == "{1}";
        put(placeholder == "{0}" ? program : placeholder == "{1}" ? text : "{");
        pattern.remove_prefix(brace + (known ? 3 : 1));
    }
    put(pattern);
    put("\n");
}

}  // namespace

void warn(std::string_view program, std::string_view text) {
    platform::write_error_line(fill(tr("{0}: warning: {1}"), {program, text}));
}

void tell(std::string_view program, std::string_view text) {
    platform::write_error_line(fill(tr("{0}: {1}"), {program, text}));
}

result finish_output(output_buffer& out) {
    out.flush();
    if (!out.failed()) return done{};
    if (platform::is_broken_pipe(out.error())) return failure{exit_failure, ""};
    return system_failure(tr("standard output"), out.error());
}

result write_standard_output(std::string_view text) {
    descriptor_sink sink(platform::standard_output, descriptor_sink::content::text);
    output_buffer out(sink);
    out.write(text);
    return finish_output(out);
}

int run_program(const program_spec& program, program_family family, int argc, char** argv,
                const std::function<result(const values&)>& work) {
    // Every message, the first one too, in the user's language.
    if (wants_french()) use_catalogue(french_catalogue(people_text_encoding()), french_plural);
    if (const int error = platform::prepare_standard_streams(); error != 0)
        return report(program.name, system_failure(tr("the null device"), error));
    try {
        const std::vector<std::string> all = platform::arguments(argc, argv);
        const std::span<const std::string> args(all.begin() + (all.empty() ? 0 : 1), all.end());
        const result ended = start(program, family, args, work);
        if (!ended.ok()) return report(program.name, ended.error());
        // A file system may tell of a failed write only when the file is
        // closed (NFS, a full quota), as close_stdout does in coreutils.
        if (const int error = platform::close_standard_output(); error != 0)
            return report(program.name, system_failure(tr("standard output"), error));
        return exit_success;
    } catch (const std::bad_alloc&) {
        // What was written stays, files in writing were abandoned on the
        // way here, and the memory they held is free again for the message.
        try {
            return report(program.name, failure{exit_failure, std::string(tr("out of memory"))});
        } catch (const std::bad_alloc&) {
            write_without_memory(program.name, tr("out of memory"));
            return exit_failure;
        }
    }
}

}  // namespace etape3
