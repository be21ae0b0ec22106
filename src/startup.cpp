#include "startup.hpp"

#include <span>
#include <string>
#include <vector>

#include "output.hpp"
#include "platform.hpp"
#include "reporting.hpp"

namespace etape3 {

namespace {

result print(std::string_view text) {
    descriptor_sink sink(platform::standard_output);
    output_buffer out(sink);
    out.write(text);
    return finish_output(out);
}

result start(const program_spec& program, std::span<const std::string> args,
             result (*work)(const values&)) {
    const auto options = parse_command_line(program, args);
    if (!options.ok()) return options.error();
    switch (options.value().what) {
        case command_line::request::help:
            return print(program.usage);
        case command_line::request::version:
            return print(std::string(program.name) + " " ETAPE3_VERSION "\n");
        case command_line::request::run:
            break;
    }
    const auto configured = configure(program, options.value());
    if (!configured.ok()) return configured.error();
    return work(configured.value());
}

}  // namespace

int run_program(const program_spec& program, int argc, char** argv, result (*work)(const values&)) {
    if (const int error = platform::prepare_standard_streams(); error != 0)
        return report(program.name, system_failure("the null device", error));
    const std::vector<std::string> all = platform::arguments(argc, argv);
    const std::span<const std::string> args(all.begin() + (all.empty() ? 0 : 1), all.end());
    const result ended = start(program, args, work);
    return ended.ok() ? exit_success : report(program.name, ended.error());
}

}  // namespace etape3
