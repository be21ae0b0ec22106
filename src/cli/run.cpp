#include "run.hpp"

#include <span>
#include <string>
#include <vector>

#include "catalogue.hpp"
#include "command_line.hpp"
#include "configuration.hpp"
#include "descriptors.hpp"
#include "locale.hpp"
#include "messages.hpp"
#include "platform.hpp"

namespace etape3 {

namespace {

// Writes the failure's message, unless it has none, and gives its status.
int report(std::string_view program, const failure& error) {
    if (!error.message.empty())
        platform::write_error_line(fill(tr("{0}: {1}"), {program, error.message}));
    return error.status;
}

result start(const program_spec& program, std::span<const std::string> args,
             const std::function<result(const values&)>& work) {
    const auto options = parse_command_line(program, args);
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

}  // namespace

void warn(std::string_view program, std::string_view text) {
    platform::write_error_line(fill(tr("{0}: warning: {1}"), {program, text}));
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

int run_program(const program_spec& program, int argc, char** argv,
                const std::function<result(const values&)>& work) {
    // Every message, the first one too, in the user's language.
    if (platform::wants_french()) use_catalogue(french_catalogue(platform::text_is_utf8()));
    if (const int error = platform::prepare_standard_streams(); error != 0)
        return report(program.name, system_failure(tr("the null device"), error));
    const std::vector<std::string> all = platform::arguments(argc, argv);
    const std::span<const std::string> args(all.begin() + (all.empty() ? 0 : 1), all.end());
    const result ended = start(program, args, work);
    return ended.ok() ? exit_success : report(program.name, ended.error());
}

}  // namespace etape3
